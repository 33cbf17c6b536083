/*
 * Drives RunStatementExport end to end with settings held in memory, a scripted answer to the
 * folder question and real files in two temporary folders, one for sources and one for output.
 * Tests mostly go through Run, which publishes the host objects and keeps the path and reason for
 * later checks; those that need the thrown failure or the whole outcome call RunStatementExport
 * directly. Failed runs are judged by their reason and, where it matters, by two counts: the
 * folder questions show how far the run got, and the files in the output folder show whether it
 * wrote anything.
 */
#include "entry/statement_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "host/host_settings_testing.h"
#include "host/tolvane.h"
#include "platform/file_system/file_system.h"
#include "platform/file_system/file_system_testing.h"
#include "platform/user_interface/user_interface_testing.h"
#include "sbrep/sbrep.h"
#include "sbrep/sysutils.h"
#include "source/filing_testing.h"
#include "test_files.h"

namespace entry {
namespace {

using host::testing::MemorySettings;
using platform::testing::ScriptedUserInterface;
using sbrep::testing::ReadBytes;
using sbrep::testing::TempDir;
using source::testing::SmallFiling;

class StatementExportTest : public ::testing::Test {
 protected:
  // The starting state lets a run succeed, so a test changes just the setting, source or answer it
  // is about.
  StatementExportTest() {
    settings_.SetTaxCard("华信商贸有限公司", "91310105MA1FL2B63K");
    settings_.SetPeriod(2026, 11);
    ui_.folder = out_.path().string();
  }

  int Run(const std::string& source) {
    ExportEnvironment environment{ui_, settings_};
    return Run(source.c_str(), environment);
  }
  // As a C entry point runs the export: the outcome's host objects published,
  // its path and reason kept.
  int Run(const char* source, ExportEnvironment& environment) {
    const ExportOutcome outcome = RunStatementExport(source, environment);
    // A run that made no host objects leaves _SysArg and _TaxCard as they were; the test of
    // sources that are no file relies on it.
    PublishHostContext(outcome.host);
    output_path_ = outcome.path;
    reason_ = outcome.reason;
    return outcome.status;
  }
  std::string Reason() const { return platform::Utf8FromAnsi(reason_.view()); }
  std::filesystem::path Expected(const std::string& name) const { return out_.path() / name; }
  // Counts directory entries of whatever name, so a leftover temporary file shows up as well as an
  // export.
  std::size_t FilesWritten() const {
    return std::distance(std::filesystem::directory_iterator(out_.path()),
                         std::filesystem::directory_iterator());
  }

  TempDir sources_;
  TempDir out_;
  MemorySettings settings_;
  ScriptedUserInterface ui_;
  AnsiString reason_;
  AnsiString output_path_;
};

TEST_F(StatementExportTest, WritesTheNamedFileAndReturnsItsPath) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  ASSERT_EQ(Run(source), kExportSucceeded) << Reason();

  const auto file = Expected("YDCWBB_91310105MA1FL2B63K_202611.XML");
  EXPECT_EQ(platform::Utf8FromAnsi(output_path_.view()), file.string());
  EXPECT_EQ(ui_.folder_questions, 1);
  EXPECT_EQ(ui_.last_instruction, "选择目录要生成XML文件的目录");
  const std::string bytes = ReadBytes(file);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test.
  EXPECT_EQ(bytes.rfind("<?xml version='1.0' encoding='UTF-8' ?><月度财务报表 ", 0), 0u);
  const std::string end = "</月度财务报表 >\r\n";
  ASSERT_GE(bytes.size(), end.size());
  EXPECT_EQ(bytes.substr(bytes.size() - end.size()), end);
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1) << "one line, then CR LF";
  EXPECT_NE(bytes.find("<编制单位 locID='059'>华信商贸有限公司</编制单位>"), std::string::npos);
  EXPECT_EQ(FilesWritten(), 1u) << "no temporary file left behind";
}

// The year and month are joined as plain numbers: 2026 and 7 give 20267, 2025 and 12 give 202512.
// An empty code is accepted and leaves two underscores side by side.
TEST_F(StatementExportTest, MonthHasNoLeadingZeroAndNoSeparator) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  settings_.SetPeriod(2026, 7);
  ASSERT_EQ(Run(source), kExportSucceeded) << Reason();
  EXPECT_TRUE(std::filesystem::exists(Expected("YDCWBB_91310105MA1FL2B63K_20267.XML")));

  settings_.SetTaxCard("华信商贸有限公司", "");
  settings_.SetPeriod(2025, 12);
  ASSERT_EQ(Run(source), kExportSucceeded) << Reason();
  EXPECT_TRUE(std::filesystem::exists(Expected("YDCWBB__202512.XML")));
}

// The name holds an ampersand and angle brackets, so the byte comparison also covers the escaping
// of text taken from the settings.
TEST_F(StatementExportTest, TheSampleFilingGivesTheGoldenFile) {
  settings_.SetTaxCard("华信商贸有限公司 & <测试>", "91310105MA1FL2B63K");
  ASSERT_EQ(Run(std::string(SBREP_FIXTURES) + "/../../samples/sample_filing.xml"), kExportSucceeded)
      << Reason();
  EXPECT_EQ(ReadBytes(Expected("YDCWBB_91310105MA1FL2B63K_202611.XML")),
            ReadBytes(std::string(SBREP_FIXTURES) + "/statements/sample_expected.XML"));
}

// The Windows test host gives the DLL the same settings through the registry
// and expects the same bytes.
TEST_F(StatementExportTest, CharactersOutsideCodePage936InTheSettingsReachTheFile) {
  settings_.SetTaxCard("𠮷䶮实业有限公司", "91310105MA1FL2B63K");
  settings_.strings[{"数据接口", "命名空间"}] = "http://schemas.𠮷䶮.cn";
  ASSERT_EQ(Run(std::string(SBREP_FIXTURES) + "/../../samples/sample_filing.xml"), kExportSucceeded)
      << Reason();
  EXPECT_EQ(ReadBytes(Expected("YDCWBB_91310105MA1FL2B63K_202611.XML")),
            ReadBytes(std::string(SBREP_FIXTURES) + "/statements/rare_characters_expected.XML"));
}

// A line feed is written as CR LF (a reader reads it as LF again); a carriage
// return as a reference, since a raw one would reach every reader as LF.
TEST_F(StatementExportTest, ALineFeedIsWrittenAsCrLfAndACarriageReturnAsAReference) {
  std::string filing = SmallFiling();
  // Character references keep the breaks through the parser's line-end handling.
  filing.replace(filing.find("项目1<"), 7, "项&#10;目&#13;&#10;一&#13;");
  ASSERT_EQ(Run(sources_.Write("filing.xml", filing)), kExportSucceeded) << Reason();
  const std::string bytes = ReadBytes(Expected("YDCWBB_91310105MA1FL2B63K_202611.XML"));
  EXPECT_NE(bytes.find("<项目 gssm:locID='062'>项\r\n目&#13;\r\n一&#13;</项目>"),
            std::string::npos);
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  // The value holds two line feeds and the document's end a third, each written with a carriage
  // return before it. The two carriage returns of the value are references and add no raw byte to
  // either count.
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\n'), 3);
  EXPECT_EQ(std::count(bytes.begin(), bytes.end(), '\r'), 3);
}

TEST_F(StatementExportTest, TheNamespaceBaseComesFromTheSettings) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  // The base ends in a slash here, yet a single slash stands before 2004 below, just as for a base
  // without one.
  settings_.strings[{"数据接口", "命名空间"}] = "http://example.org/";
  ASSERT_EQ(Run(source), kExportSucceeded) << Reason();
  const std::string bytes = ReadBytes(Expected("YDCWBB_91310105MA1FL2B63K_202611.XML"));
  EXPECT_NE(bytes.find("xmlns:gssm='http://example.org/2004/datainterface/gssm' "
                       "xmlns:user='http://example.org/2004/datainterface/user' "
                       "xmlns='http://example.org/2004/datainterface/gssm' "
                       "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' "
                       "xsi:schemaLocation='http://example.org/2004/datainterface/gssm gssm.xsd' "
                       "gssm:locID='t902'>"),
            std::string::npos);
}

TEST_F(StatementExportTest, ASettingThatXmlCannotHoldFailsTheRunWithNothingWritten) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  // The last value is split into two literals because \x01b would be read as one hexadecimal
  // escape. The byte sequences EF BF BE and EF BF BF are U+FFFE and U+FFFF in UTF-8, which XML
  // excludes although they are not control characters.
  struct Case {
    std::pair<std::string, std::string> setting;
    std::string value;
    const char* reason_part;
  } cases[] = {
      {{"税卡", "纳税人名称"}, "华信\x01商贸", "“纳税人名称”含有XML文件不能容纳的字符 U+0001"},
      {{"税卡", "纳税人名称"}, "\x1B[31m", "U+001B"},
      {{"税卡", "纳税人名称"}, "华信\f", "U+000C"},
      {{"税卡", "纳税人名称"}, "华信\xEF\xBF\xBE", "U+FFFE"},
      {{"税卡", "纳税人名称"}, "\xEF\xBF\xBF", "U+FFFF"},
      {{"数据接口", "命名空间"},
       "http://a\x01"
       "b",
       "“命名空间”含有XML文件不能容纳的字符 U+0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason_part);
    // Each case works on its own copy, so one bad value cannot be the cause of the next case's
    // failure.
    MemorySettings settings = settings_;
    settings.strings[c.setting] = c.value;
    ExportEnvironment environment{ui_, settings};
    EXPECT_EQ(Run(source.c_str(), environment), kExportFailed);
    EXPECT_NE(Reason().find(c.reason_part), std::string::npos) << Reason();
  }
  // The settings are checked before the source is read and before the folder question, so the user
  // is not asked for a folder in vain.
  EXPECT_EQ(ui_.folder_questions, 0);
  EXPECT_EQ(FilesWritten(), 0u);
}

TEST_F(StatementExportTest, TabsBreaksAndCharactersAboveTheBmpInSettingsStayWellFormed) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  // The four bytes are U+1F600, which takes a surrogate pair in the wide text; the character check
  // must accept the pair and not reject its halves.
  settings_.SetTaxCard("华信\t商贸\xF0\x9F\x98\x80", "91310105MA1FL2B63K");
  settings_.strings[{"数据接口", "命名空间"}] = "http://a\tb\nc";
  ASSERT_EQ(Run(source), kExportSucceeded) << Reason();
  const std::string bytes = ReadBytes(Expected("YDCWBB_91310105MA1FL2B63K_202611.XML"));
  EXPECT_NE(bytes.find("<编制单位 locID='059'>华信\t商贸\xF0\x9F\x98\x80</编制单位>"),
            std::string::npos);
  // A literal tab or break in an attribute would reach a reader as a blank.
  EXPECT_NE(bytes.find("xmlns:gssm='http://a&#9;b&#10;c/2004/datainterface/gssm'"),
            std::string::npos);
  // The break in the namespace base was written as a reference, so the one raw line feed is the
  // document's last byte.
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1);
}

TEST_F(StatementExportTest, ASourceThatIsNoFileFailsBeforeTheHostContext) {
  // The card may be left from an earlier test, so the check is that it stays the same, not that it
  // is null.
  const Tolvane::TTaxCard* before = _TaxCard;
  for (const std::string& source :
       {std::string(), (sources_.path() / "missing.xml").string(), sources_.path().string()}) {
    EXPECT_EQ(Run(source), kExportFailed) << source;
    EXPECT_FALSE(Reason().empty()) << source;
  }
  ExportEnvironment environment{ui_, settings_};
  // A null path must end as an ordinary failed outcome too, without an exception reaching the
  // caller.
  EXPECT_EQ(Run(nullptr, environment), kExportFailed);
  EXPECT_EQ(_TaxCard, before);
  EXPECT_EQ(ui_.folder_questions, 0);
}

TEST_F(StatementExportTest, TheDocumentElementMustBeExactlyDzsbb) {
  // The three names differ from DZSBB in case, by a prefix and by one extra character, so neither
  // a loose comparison nor one of the local name or the beginning would do.
  for (const std::string root : {"dzsbb", "x:DZSBB", "DZSBB1"}) {
    const std::string source = sources_.Write("filing.xml", SmallFiling(16, 64, root));
    EXPECT_EQ(Run(source), kExportFailed) << root;
    EXPECT_NE(Reason().find(root), std::string::npos) << Reason();
  }
  EXPECT_EQ(ui_.folder_questions, 0);
}

TEST_F(StatementExportTest, AFaultySourceIsNeverAskedAFolderFor) {
  // Both statements overflow: the income statement is read first and decides.
  const std::string source = sources_.Write("filing.xml", SmallFiling(23, 65));
  // 23 income rows are over the limit of 22 even without the supplement, and 65 balance items are
  // over 64. ThrowFirstFailure lets one reason out, so the balance sheet must not be named.
  EXPECT_EQ(Run(source), kExportFailed);
  EXPECT_NE(Reason().find("SB_SYB_MXXX"), std::string::npos) << Reason();
  EXPECT_EQ(Reason().find("SB_ZCFZB"), std::string::npos) << Reason();
  EXPECT_EQ(ui_.folder_questions, 0);
  EXPECT_EQ(FilesWritten(), 0u);
}

TEST_F(StatementExportTest, PlatformErrorsPassOutAndTheCatchingRunKeepsTheirReason) {
  struct Case {
    const char* name;
    std::string source_text;
    bool remove_code;
    const char* reason_part;
  } cases[] = {
      {"not well-formed", "<DZSBB><SB_SYB></DZSBB>", false, "第"},
      {"doctype", "<!DOCTYPE DZSBB [<!ENTITY e \"x\">]><DZSBB>&e;</DZSBB>", false, "DOCTYPE"},
      {"no tax card code", SmallFiling(), true, "纳税人识别号"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySettings settings = settings_;
    // A code that is absent fails the run, unlike an empty one, which is accepted and gives a name
    // with two underscores.
    if (c.remove_code) settings.strings.erase({"税卡", "纳税人识别号"});
    const std::string source = sources_.Write("filing.xml", c.source_text);
    ExportEnvironment environment{ui_, settings};
    // The outcome keeps the exception as thrown, so a caller can still tell its type after the run
    // has returned. Run is then called for the status and the reason text.
    EXPECT_THROW(std::rethrow_exception(RunStatementExport(source.c_str(), environment).failure),
                 Sysutils::Exception);
    EXPECT_EQ(Run(source.c_str(), environment), kExportFailed);
    EXPECT_NE(Reason().find(c.reason_part), std::string::npos) << Reason();
  }
  EXPECT_EQ(ui_.folder_questions, 0);
  EXPECT_EQ(FilesWritten(), 0u);
}

TEST_F(StatementExportTest, ACancelledFolderChoiceWritesNothingAndReturnsNoPath) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  // The successful run fills output_path_, so the empty path after the second run must come from
  // the cancelled outcome.
  ASSERT_EQ(Run(source), kExportSucceeded);
  // With no folder set, the scripted interface answers the question as a user who cancels.
  ui_.folder.reset();
  EXPECT_EQ(Run(source), kExportCancelled);
  EXPECT_TRUE(output_path_.IsEmpty());
}

// What a caller needs besides the status: the path it may still refuse, and
// the filing's report dates without reading the source again.
TEST_F(StatementExportTest, TheOutcomeCarriesThePathBeforeTheSaveAndTheReportDates) {
  std::string filing = SmallFiling();
  // Only the first date in the text is changed, so the two statements differ and a swap of the two
  // outcome fields would be noticed.
  filing.replace(filing.find("2026-11-30"), 10, "2026-11-29");  // the income statement's
  const std::string source = sources_.Write("filing.xml", filing);
  AnsiString offered;
  // The third member is before_save. It records the path it is offered and returns false, which
  // ends the run as cancelled with the path already in the outcome.
  ExportEnvironment environment{ui_, settings_, [&](const AnsiString& path) {
                                  offered = path;
                                  return false;
                                }};
  const ExportOutcome outcome = RunStatementExport(source.c_str(), environment);
  EXPECT_EQ(outcome.status, kExportCancelled);
  const auto file = Expected("YDCWBB_91310105MA1FL2B63K_202611.XML");
  EXPECT_EQ(platform::Utf8FromAnsi(offered.view()), file.string());
  EXPECT_EQ(outcome.path.str(), offered.str());
  EXPECT_EQ(FilesWritten(), 0u) << "a stop before the save writes nothing";
  EXPECT_EQ(outcome.income_statement_report_date, u"2026-11-29");
  EXPECT_EQ(outcome.balance_sheet_report_date, u"2026-11-30");
  // Cancelling is not a failure: a reason is set, but no exception is kept.
  EXPECT_FALSE(outcome.failure);
}

TEST_F(StatementExportTest, ACodeThatCannotStandInAFileNameFailsWithNothingWritten) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  // The codes hold path separators, a parent folder, a drive colon, wildcards, other characters
  // that Windows forbids in file names, and a control character. The path is composed after the
  // folder answer, so this test does not count folder questions.
  for (const char* code :
       {"..", "../x", "a/b", "a\\b", "a:b", "a?b", "a*b", "a|b", "a<b", "a>b", "a\"b", "a\tb"}) {
    settings_.SetTaxCard("华信商贸有限公司", code);
    EXPECT_EQ(Run(source), kExportFailed) << code;
    EXPECT_NE(Reason().find("纳税人识别号"), std::string::npos) << Reason();
  }
  EXPECT_EQ(FilesWritten(), 0u);
  EXPECT_FALSE(std::filesystem::exists(sources_.path() / "x_202611.XML"));
}

TEST_F(StatementExportTest, AnExistingFileIsReplacedButAReadOnlyOneStaysAsItWas) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  const std::string target = out_.Write("YDCWBB_91310105MA1FL2B63K_202611.XML", "old");
  ASSERT_EQ(Run(source), kExportSucceeded) << Reason();
  EXPECT_NE(ReadBytes(target), "old");

  // The first run replaced the content, so the old text is put back before the file is made
  // read-only.
  out_.Write("YDCWBB_91310105MA1FL2B63K_202611.XML", "old");
  // On POSIX a rename over a file needs write permission for the folder, not for the file. A save
  // that swaps in a finished temporary file must therefore look at the target's own mode to keep
  // this promise.
  chmod(target.c_str(), 0444);
  ExportEnvironment environment{ui_, settings_};
  EXPECT_EQ(Run(source.c_str(), environment), kExportFailed);
  EXPECT_NE(Reason().find(target), std::string::npos) << Reason();
  EXPECT_EQ(ReadBytes(target), "old");
  // The one entry is the old file itself, so the refused save left no temporary file beside it.
  EXPECT_EQ(FilesWritten(), 1u);
}

TEST_F(StatementExportTest, AFailedWriteLeavesNoPartialFile) {
  const std::string source = sources_.Write("filing.xml", SmallFiling());
  // Set only after the source has been written, so that the failure falls within the run.
  platform::FailNthWriteForTesting(1);
  ExportEnvironment environment{ui_, settings_};
  EXPECT_EQ(Run(source.c_str(), environment), kExportFailed);
  // The setting outlives the run and would reach later tests. The check before it is an EXPECT,
  // which does not leave the test, so this line is reached even when that check fails.
  platform::FailNthWriteForTesting(0);
  EXPECT_FALSE(Reason().empty());
  EXPECT_EQ(FilesWritten(), 0u);
}

TEST_F(StatementExportTest, AnOversizedSourceIsRefusedWithItsSize) {
  std::string huge = SmallFiling();
  // Blanks between elements keep the document well-formed, so its size is the one thing wrong with
  // it. The filing's own text puts the total above kMaxSourceBytes, and the reason must give that
  // exact total.
  huge.insert(huge.find("<SB_SYB>"), std::string(kMaxSourceBytes, ' '));
  const std::string source = sources_.Write("huge.xml", huge);
  ExportEnvironment environment{ui_, settings_};
  EXPECT_EQ(Run(source.c_str(), environment), kExportFailed);
  EXPECT_NE(Reason().find(std::to_string(huge.size())), std::string::npos) << Reason();
  EXPECT_EQ(ui_.folder_questions, 0);
}

TEST_F(StatementExportTest, EachRunStartsFromFreshTablesAndHostObjects) {
  ASSERT_EQ(Run(sources_.Write("full.xml", SmallFiling())), kExportSucceeded) << Reason();
  const Tolvane::TTaxCard* first_card = _TaxCard;
  ASSERT_EQ(Run(sources_.Write("empty.xml", SmallFiling(0, 0))), kExportSucceeded) << Reason();
  // Host objects are never freed, so the first card's address cannot be used again and two
  // different pointers really mean two cards.
  EXPECT_NE(_TaxCard, first_card);
  // Both runs have the same code and period and so the same file name; these are the second run's
  // bytes, written over the first's.
  const std::string bytes = ReadBytes(Expected("YDCWBB_91310105MA1FL2B63K_202611.XML"));
  EXPECT_EQ(bytes.find("项目201"), std::string::npos) << "a value of the first run";
  // In a full filing the first income row takes locID 062. With no income rows the first
  // supplement row stands there instead.
  EXPECT_NE(bytes.find("<项目 gssm:locID='062'>项目101</项目>"), std::string::npos)
      << "the supplement rows move up to position 1";
}

}  // namespace
}  // namespace entry
