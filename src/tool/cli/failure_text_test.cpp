/*
 * Checks the wording of failures in English and Chinese, character for character. Two tests
 * provoke real failures, by loading faulty sources and by writing to unsuitable targets, and
 * compare the code, the module's text and both renderings. A third builds exceptions by hand from
 * a code and arguments, and the last walks the declared code lists to see that each code has a
 * rendering. They all go through Shown, which switches the process-wide language and locale for
 * one rendering and then sets English again, so the tests must not run in parallel threads.
 */
#include "cli/failure_text.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/export_failure.h"
#include "cli/failure_text_testing.h"
#include "cli/messages.h"
#include "entry/filing_source.h"
#include "platform/file_system/file_system.h"
#include "platform/shared/failure_codes.h"
#include "platform/text/text.h"
#include "test_files.h"

namespace {

using System::AnsiString;

// Expected texts are UTF-8 literals, while the tool's strings are in the narrow encoding, so
// results are converted before they are compared.
std::string U(const AnsiString& narrow) { return platform::Utf8FromAnsi(narrow.view()); }

// The reason as the tool shows it under an English and a Chinese locale (the
// system's texts follow the locale too).
std::string Shown(const Sysutils::Exception& failure, cli::Language language) {
  // Two switches are needed: the language picks the catalogue's messages, the locale variable the
  // system's reason for an error number. Setting only one could give a sentence in two languages.
  setenv("LC_ALL", language == cli::Language::kChinese ? "zh_CN.UTF-8" : "C.UTF-8", 1);
  cli::SetLanguage(language);
  std::string text = U(cli::ReasonText(failure));
  // The text is already held in a string of its own, so putting the language back cannot change
  // it. The next test starts in English with LC_ALL unset, whatever was rendered here.
  cli::SetLanguage(cli::Language::kEnglish);
  unsetenv("LC_ALL");
  return text;
}

// Puts the path in for each "@", working on its own copy of the text.
std::string Replaced(std::string text, const std::string& path) {
  for (std::size_t at = text.find("@"); at != std::string::npos; at = text.find("@", at)) {
    text.replace(at, 1, path);
    // Moves past the inserted path, so an "@" inside the path itself is not replaced again, which
    // would never end.
    at += path.size();
  }
  return text;
}

// Gives each test a temporary folder of its own, so files with the same name in two tests do not
// meet.
class FailureTextTest : public ::testing::Test {
 protected:
  // Has to stay declared before dir_, whose initialiser reads its path; members are initialised in
  // the order of declaration.
  sbrep::testing::TempDir temp_{"sbrep_failure_text_"};
  std::string dir_ = temp_.path().string();
};

// Each of the source's faults as the module meets it, the whole line in both
// languages ("@" the source's path); the Chinese line is the module's own
// text, the English one names the same things.
TEST_F(FailureTextTest, TheSourcesFaultsInBothLanguages) {
  struct Case {
    const char* code;
    // A std::string and not a plain pointer, since the UTF-16 sources hold zero bytes that would
    // end a C string early.
    std::string bytes;
    const char* english;
    const char* chinese;
  };
  // 300 open tags against a limit of 256. None is closed, yet the expected fault is the depth, so
  // the limit has to be noticed before the missing end tags are.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<a>";
  // A name of 300 characters against a limit of 256. "<DZSBB>" fills columns 1 to 7 and the next
  // "<" column 8, so the name is reported at column 9.
  const std::string long_name = "<DZSBB><" + std::string(300, 'n') + "/></DZSBB>";
  // Columns count characters from 1, without the byte-order mark. The second "a" of the duplicate
  // attribute is the 14th character; the unclosed "<DZSBB>" is 7 long and reported at column 8,
  // just past its end. The oversized source is one byte over the limit: 2097153 against 2097152.
  // In the bad UTF-16 source, "<" and "a" are followed in column 3 by a high surrogate without its
  // partner. The odd one has 5 bytes: the mark, "<" and half a unit, hence column 2. Both pass an
  // explicit length to keep their zero bytes.
  const Case cases[] = {
      {platform::kSourceTooLarge, std::string(2097153, ' '),
       "the source \"@\" has 2097153 bytes, more than the 2097152 bytes monthly filing data may "
       "have",
       "源文件“@”有2097153字节，超过月度申报数据的上限2097152字节"},
      {platform::kSourceEncodingUnknown, "<?xml version=\"1.0\" encoding=\"latin1\"?><DZSBB/>",
       "the character encoding \"latin1\" of the source \"@\" is not supported",
       "源文件“@”的字符编码“latin1”不受支持"},
      {platform::kSourceMarkMismatch,
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"GBK\"?><DZSBB/>",
       "the start of the source \"@\" (a UTF-8 byte-order mark) does not match its declared "
       "character encoding \"GBK\"",
       "源文件“@”的开头（UTF-8字节顺序标记）与声明的字符编码“GBK”不符"},
      {platform::kSourceDoctype, "<!DOCTYPE DZSBB><DZSBB/>",
       "the source \"@\" holds a document type definition (DOCTYPE) and is not processed",
       "源文件“@”含有文档类型定义（DOCTYPE），不予处理"},
      {platform::kSourceTooDeep, deep,
       "the elements of the source \"@\" are nested more than 256 deep",
       "源文件“@”的元素嵌套超过256层"},
      {platform::kSourceNameTooLong, long_name,
       "the name at line 1, column 9 of the source \"@\" is longer than 256 characters",
       "源文件“@”第1行第9列的名称超过256个字符"},
      {platform::kXmlDeclarationInvalid, "<?xml version=\"1.1\"?><DZSBB/>",
       "the source \"@\" is not well-formed XML: line 1, column 1: the XML declaration is not "
       "correct",
       "源文件“@”不是格式正确的XML：第1行第1列：XML声明不正确"},
      {platform::kXmlParserReason, "<DZSBB a=\"1\" a=\"2\"/>",
       "the source \"@\" is not well-formed XML: line 1, column 14: duplicate attribute",
       "源文件“@”不是格式正确的XML：第1行第14列：duplicate attribute"},
      {platform::kXmlEndTagMismatch, "<DZSBB>\n  <a></b>\n</DZSBB>",
       "the source \"@\" is not well-formed XML: line 2, column 6: the end tag \"</b>\" does not "
       "match the start tag \"<a>\"",
       "源文件“@”不是格式正确的XML：第2行第6列：结束标记“</b>”与开始标记“<a>”不匹配"},
      {platform::kXmlEndTagUnopened, "</DZSBB>",
       "the source \"@\" is not well-formed XML: line 1, column 1: the end tag \"</DZSBB>\" has no "
       "start tag",
       "源文件“@”不是格式正确的XML：第1行第1列：结束标记“</DZSBB>”没有对应的开始标记"},
      {platform::kXmlElementUnclosed, "<DZSBB>",
       "the source \"@\" is not well-formed XML: line 1, column 8: the element \"<DZSBB>\" is not "
       "closed",
       "源文件“@”不是格式正确的XML：第1行第8列：元素“<DZSBB>”没有结束"},
      {platform::kXmlNoDocumentElement, "<!-- nothing -->",
       "the source \"@\" is not well-formed XML: line 1, column 17: there is no document element",
       "源文件“@”不是格式正确的XML：第1行第17列：没有文档元素"},
      {platform::kXmlElementAfterRoot, "<DZSBB/><b/>",
       "the source \"@\" is not well-formed XML: line 1, column 9: no element may follow the "
       "document element",
       "源文件“@”不是格式正确的XML：第1行第9列：文档元素之后不能再有元素"},
      {platform::kXmlNoNameAfterLt, "<DZSBB>< b/></DZSBB>",
       "the source \"@\" is not well-formed XML: line 1, column 8: no name follows \"<\"",
       "源文件“@”不是格式正确的XML：第1行第8列：“<”之后没有名称"},
      {platform::kXmlNoNameAfterEnd, "<DZSBB></ >",
       "the source \"@\" is not well-formed XML: line 1, column 8: no name follows \"</\"",
       "源文件“@”不是格式正确的XML：第1行第8列：“</”之后没有名称"},
      {platform::kXmlMarkupDeclaration, "<DZSBB><!ENTITY x></DZSBB>",
       "the source \"@\" is not well-formed XML: line 1, column 8: an incorrect markup declaration",
       "源文件“@”不是格式正确的XML：第1行第8列：不正确的标记声明"},
      {platform::kXmlBadUtf16, std::string("\xFF\xFE<\0a\0\x00\xD8>\0", 10),
       "the source \"@\" is not well-formed XML: line 1, column 3: a byte sequence that is not "
       "UTF-16",
       "源文件“@”不是格式正确的XML：第1行第3列：字节序列不符合UTF-16编码"},
      {platform::kXmlOddUtf16, std::string("\xFF\xFE<\0a", 5),
       "the source \"@\" is not well-formed XML: line 1, column 2: the UTF-16 text has an odd "
       "number of bytes",
       "源文件“@”不是格式正确的XML：第1行第2列：UTF-16文本的字节数为奇数"},
      {platform::kXmlBadDeclaredBytes,
       "<?xml version=\"1.0\" encoding=\"GBK\"?>\n<DZSBB>\x80</DZSBB>",
       "the source \"@\" is not well-formed XML: line 2, column 8: a byte sequence that is not in "
       "the declared encoding \"GBK\"",
       "源文件“@”不是格式正确的XML：第2行第8列：字节序列不符合所声明的编码“GBK”"},
      {platform::kXmlBadUtf8, "<DZSBB>\xC3</DZSBB>",
       "the source \"@\" is not well-formed XML: line 1, column 8: a byte sequence that is not "
       "UTF-8",
       "源文件“@”不是格式正确的XML：第1行第8列：字节序列不符合UTF-8编码"},
      {platform::kXmlCharacterNotAllowed, "<DZSBB>\x01</DZSBB>",
       "the source \"@\" is not well-formed XML: line 1, column 8: the character U+0001 is not "
       "allowed",
       "源文件“@”不是格式正确的XML：第1行第8列：不允许的字符U+0001"},
      {platform::kXmlExtraByteOrderMark, "\xEF\xBB\xBF\xEF\xBB\xBF<DZSBB/>",
       "the source \"@\" is not well-formed XML: line 1, column 1: an extra byte-order mark at the "
       "start",
       "源文件“@”不是格式正确的XML：第1行第1列：开头有多余的字节顺序标记"},
  };
  // One path serves all cases; each case overwrites what the one before left.
  const std::string path = dir_ + "/source.xml";
  for (const Case& c : cases) {
    // The stream is a temporary, closed at the end of this statement, so the bytes are on file
    // before the load below opens it. Binary mode keeps them exactly as written.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    try {
      entry::LoadFilingSource(platform::AnsiFromUtf8(path));
      // A source that loads is recorded as a failure without ending the test, so the remaining
      // cases still run.
      ADD_FAILURE() << c.code << ": loaded";
    } catch (const Sysutils::Exception& failure) {
      EXPECT_EQ(failure.Code(), c.code);
      // The Chinese column is used twice, here for the module's own text and below for the tool's
      // rendering. That the two are equal is the rule for these codes: the tool passes the
      // module's Chinese through untouched.
      EXPECT_EQ(U(failure.Message()), Replaced(c.chinese, path)) << c.code;
      EXPECT_EQ(Shown(failure, cli::Language::kEnglish), Replaced(c.english, path)) << c.code;
      EXPECT_EQ(Shown(failure, cli::Language::kChinese), Replaced(c.chinese, path)) << c.code;
    }
  }
}

// A failed save as the module meets it: the module's text keeps the system's
// reason in English, the tool gives it in the user's language.
TEST_F(FailureTextTest, AFailedSaveInBothLanguages) {
  // Unlike the table for sources, this one has a column for the module's text, because for some of
  // these codes it differs from the Chinese the tool shows.
  struct Case {
    const char* code;
    std::string target;  // below the folder
    const char* english;
    const char* chinese;
    const char* module;
  };
  // Each target is made unsuitable in its own way: a folder where a file is expected, a pipe, and
  // a file without write permission. The fourth, none/x.XML, lies in a folder that is never
  // created.
  std::filesystem::create_directory(dir_ + "/folder.XML");
  // Asserted, because without the pipe its case would be an ordinary new file and the write would
  // succeed.
  ASSERT_EQ(mkfifo((dir_ + "/fifo.XML").c_str(), 0600), 0);
  std::ofstream(dir_ + "/kept.XML") << "old";
  // Comes after the content is written, since a read-only file could not normally be opened for
  // writing.
  chmod((dir_ + "/kept.XML").c_str(), 0444);
  // The first two cases carry an error number, so the module's "Is a directory" turns into "是一个目录"
  // for a Chinese user. The last two carry only the path, and there the catalogue's Chinese
  // happens to read the same as the module's, though it is rendered afresh.
  const Case cases[] = {
      {platform::kFileCannotWrite, "folder.XML", "cannot write the file \"@\": Is a directory",
       "无法写入文件“@”：是一个目录", "无法写入文件“@”：Is a directory"},
      {platform::kFileCannotCreate, "none/x.XML",
       "cannot create the file \"@\": No such file or directory",
       "无法创建文件“@”：没有那个文件或目录", "无法创建文件“@”：No such file or directory"},
      {platform::kFileNotRegular, "fifo.XML",
       "cannot write the file \"@\": it is not a regular file", "无法写入文件“@”：不是普通文件",
       "无法写入文件“@”：不是普通文件"},
      {platform::kFileReadOnly, "kept.XML", "cannot write the file \"@\": the file is read-only",
       "无法写入文件“@”：文件是只读的", "无法写入文件“@”：文件是只读的"},
  };
  for (const Case& c : cases) {
    const std::string path = dir_ + "/" + c.target;
    try {
      // The content "new" does not matter, as no case should get as far as storing it.
      platform::WriteFileAtomically(platform::AnsiFromUtf8(path), "new");
      ADD_FAILURE() << c.code << ": written";
    } catch (const Sysutils::Exception& failure) {
      EXPECT_EQ(failure.Code(), c.code);
      // Compared with the module's column first, so that a change in the module's wording shows up
      // apart from a change in the tool's.
      EXPECT_EQ(U(failure.Message()), Replaced(c.module, path)) << c.code;
      EXPECT_EQ(Shown(failure, cli::Language::kEnglish), Replaced(c.english, path)) << c.code;
      EXPECT_EQ(Shown(failure, cli::Language::kChinese), Replaced(c.chinese, path)) << c.code;
    }
  }
}

// The failures no small fixture can bring about, from their code and
// arguments; and the module's own failures, whose Chinese text stands.
TEST(FailureTextRenderingTest, FailuresFromTheirCodeAndArguments) {
  // Here the arguments are given directly, in the order the rendering table expects them for the
  // code.
  struct Case {
    const char* code;
    std::vector<AnsiString> arguments;
    const char* module;
    const char* english;
    const char* chinese;
  };
  // Arguments are text, so the error numbers are turned into decimal digits. Taking them from the
  // system's constants keeps the cases right where the numbers differ.
  const std::string eacces = std::to_string(EACCES);
  const std::string enospc = std::to_string(ENOSPC);
  // The store cases show the busy note and its absence: "5" with "10000" gives "waited 10000 ms",
  // while "266" with an empty wait gives the I/O reason, from its low byte 10, and no note. Where
  // the module's text is a stub ending in "…", the Chinese result has to be the same stub, which
  // proves that it was passed through and not built from the catalogue. The English column of the
  // same case shows the arguments at work, such as "balance_sheet" becoming "balance sheet".
  const Case cases[] = {
      {platform::kSourceCannotRead,
       {"/s.xml", eacces},
       "无法读取源文件“/s.xml”：Permission denied",
       "cannot read the source file \"/s.xml\": Permission denied",
       "无法读取源文件“/s.xml”：权限不够"},
      {platform::kFileCannotReplace,
       {"/o.XML", eacces},
       "无法替换文件“/o.XML”：Permission denied",
       "cannot replace the file \"/o.XML\": Permission denied",
       "无法替换文件“/o.XML”：权限不够"},
      {platform::kFileCannotKeepContent,
       {"/o.XML", enospc},
       "无法保留文件的原内容“/o.XML”：No space left on device",
       "cannot keep the old content of the file \"/o.XML\": No space left on device",
       "无法保留文件的原内容“/o.XML”：设备上没有空间"},
      {platform::kFileContentKept,
       {"/o.XML", enospc, "/tmp/k"},
       "无法写入文件“/o.XML”：No space left on device；原内容保留在“/tmp/k”",
       "cannot write the file \"/o.XML\": No space left on device; its old content is kept in "
       "\"/tmp/k\"",
       "无法写入文件“/o.XML”：设备上没有空间；原内容保留在“/tmp/k”"},
      {platform::kSourceGrewTooLarge,
       {"/s.xml", "2097152"},
       "源文件“/s.xml”超过月度申报数据的上限2097152字节",
       "the source \"/s.xml\" has more than the 2097152 bytes monthly filing data may have",
       "源文件“/s.xml”超过月度申报数据的上限2097152字节"},
      {platform::kSourceTooComplex,
       {"/s.xml"},
       "源文件“/s.xml”太大，无法处理",
       "the source \"/s.xml\" is too large to be processed",
       "源文件“/s.xml”太大，无法处理"},
      {platform::kStoreReadFailed,
       {"/r.db", "5", "10000"},
       "读取注册表存储“/r.db”失败：database is locked（另一进程正在使用，已等待10000毫秒）",
       "cannot read the settings store \"/r.db\": it is in use by another process (waited 10000 "
       "ms)",
       "读取注册表存储“/r.db”失败：它正被另一进程使用（已等待10000毫秒）"},
      {platform::kStoreOperationFailed,
       {"266", ""},
       "建立注册表存储失败：disk I/O error",
       "the settings store could not be used: the disk could not be read or written",
       "注册表存储操作失败：磁盘读写出错"},
      {platform::kRegistryNoValue,
       {"名", "税卡"},
       "注册表值“名”（HKEY_LOCAL_MACHINE\\税卡）不存在",
       "the registry value \"名\" (HKEY_LOCAL_MACHINE\\税卡) does not exist",
       "注册表值“名”（HKEY_LOCAL_MACHINE\\税卡）不存在"},
      {platform::kRegistryWriteFailed,
       {"名", "税卡", eacces},
       "写入注册表值“名”（HKEY_LOCAL_MACHINE\\税卡）失败：Permission denied",
       "cannot write the registry value \"名\" (HKEY_LOCAL_MACHINE\\税卡): Permission denied",
       "写入注册表值“名”（HKEY_LOCAL_MACHINE\\税卡）失败：权限不够"},
      {platform::kRegistryStoreWriteFailed,
       {"名", "税卡", "5", "100"},
       "写入注册表值“名”（HKEY_LOCAL_MACHINE\\税卡）失败：写入：database is "
       "locked（另一进程正在使用，"
       "已等待100毫秒）",
       "cannot write the registry value \"名\" (HKEY_LOCAL_MACHINE\\税卡): it is in use by another "
       "process (waited 100 ms)",
       "写入注册表值“名”（HKEY_LOCAL_MACHINE\\税卡）失败：它正被另一进程使用（已等待100毫秒）"},
      {base::kSourceNotGiven, {}, "没有给出源文件", "no source was given", "没有给出源文件"},
      {base::kSourceNotAFile,
       {"/s.xml"},
       "源文件“/s.xml”不存在或不是文件",
       "the source \"/s.xml\" does not exist or is not a file",
       "源文件“/s.xml”不存在或不是文件"},
      {base::kDocumentElement,
       {"X"},
       "文档元素是“X”，不是“DZSBB”",
       "the document element is \"X\", not \"DZSBB\"",
       "文档元素是“X”，不是“DZSBB”"},
      {base::kMissingElement,
       {"SB_SYB"},
       "缺少元素“SB_SYB”",
       "the element \"SB_SYB\" is missing",
       "缺少元素“SB_SYB”"},
      {base::kMissingChildElement,
       {"SB_SYB", "SB_SYB_JG"},
       "“SB_SYB”中缺少元素“SB_SYB_JG”",
       "the element \"SB_SYB_JG\" is missing in \"SB_SYB\"",
       "“SB_SYB”中缺少元素“SB_SYB_JG”"},
      {base::kNoChildNodes,
       {"SB_SYB_JG"},
       "元素“SB_SYB_JG”没有子节点",
       "the element \"SB_SYB_JG\" has no child nodes",
       "元素“SB_SYB_JG”没有子节点"},
      {base::kHeaderHoldsElements,
       {"balance_sheet", "SB_ZCFZB_BT"},
       "资产负债表的表头…",
       "the second child of the balance sheet's header \"SB_ZCFZB_BT\" holds elements, not text",
       "资产负债表的表头…"},
      {base::kCellHoldsElements,
       {"income_statement", "SB_SYB_MXXX", "3", "2"},
       "利润表…",
       "cell 2 of row 3 of the income statement's \"SB_SYB_MXXX\" holds elements, not text",
       "利润表…"},
      {base::kTooManyRows,
       {"supplement", "40", "33"},
       "补充资料…",
       "the income statement supplement has 40 rows, more than the 33 it may have",
       "补充资料…"},
      {base::kSettingNotXml,
       {"纳税人名称", "U+0001"},
       "设置…",
       "the setting \"纳税人名称\" holds a character an XML file cannot hold: U+0001",
       "设置…"},
      {base::kCodeNotForFileName,
       {"a/b"},
       "纳税人识别号“a/b”含有不能用于文件名的字符",
       "the taxpayer code \"a/b\" holds characters a file name cannot have",
       "纳税人识别号“a/b”含有不能用于文件名的字符"},
      {base::kTaxCardNoCode,
       {},
       "无法取得税卡信息：设置“税卡”中没有“纳税人识别号”",
       "no tax card information: the settings \"税卡\" hold no \"纳税人识别号\"",
       "无法取得税卡信息：设置“税卡”中没有“纳税人识别号”"},
  };
  for (const Case& c : cases) {
    // The table's arguments are UTF-8 from this source file; they are converted to the narrow
    // encoding that the module's exceptions carry, so that names such as "税卡" survive the way back
    // in Shown.
    std::vector<AnsiString> arguments;
    for (const AnsiString& argument : c.arguments) {
      arguments.push_back(platform::AnsiFromUtf8(argument.str()));
    }
    // Built but never thrown: the rendering needs only the text, code and arguments the exception
    // holds.
    const Sysutils::Exception failure(platform::AnsiFromUtf8(c.module), c.code, arguments);
    EXPECT_EQ(Shown(failure, cli::Language::kEnglish), c.english) << c.code;
    EXPECT_EQ(Shown(failure, cli::Language::kChinese), c.chinese) << c.code;
  }
}

// Every code the module gives is rendered by the tool, in English without a
// Chinese character but the data's, in Chinese without an English word but
// the data's and the parser's; a code the tool does not know, or a failure
// whose arguments do not fit its code, keeps the module's text.
TEST(FailureTextRenderingTest, EveryCodeHasBothRenderings) {
  // Both declared lists are joined, the platform's and the export's, so a code added to either
  // without a row in the tool's table makes this test fail.
  std::vector<std::string_view> codes(std::begin(platform::kFailureCodes),
                                      std::end(platform::kFailureCodes));
  codes.insert(codes.end(), std::begin(base::kExportFailureCodes),
               std::end(base::kExportFailureCodes));
  const std::vector<std::string_view> rendered = cli::RenderedCodes();
  for (const std::string_view code : codes) {
    // Reports the missing code by name and goes on; the search for an argument count below then
    // ends the test for it.
    EXPECT_NE(std::find(rendered.begin(), rendered.end(), code), rendered.end()) << code;
    // Arguments of digits: no word of either language comes from them.
    std::vector<AnsiString> arguments;
    // The test does not know how many arguments a code takes, so it tries none, then one, then
    // two, until the text changes. A code shown with "tt" keeps the module's text at 0 and 1 and
    // is rendered at 2.
    for (std::size_t n = 0; n < 8; ++n) {
      const Sysutils::Exception probe(platform::AnsiFromUtf8("源文件"), std::string(code),
                                      arguments);
      const std::string english = Shown(probe, cli::Language::kEnglish);
      // A text other than the probe's own means that a row accepted this count. English is used
      // for the check because no row hands the module's text back in that language.
      if (english != "源文件") {
        // Widened to UTF-16 so that one Chinese character is one unit; the range 4E00 to 9FFF is
        // the main block of Han characters and leaves out Chinese punctuation.
        const std::u16string wide = platform::WideFromUtf8(english);
        const bool has_han = std::any_of(wide.begin(), wide.end(),
                                         [](char16_t ch) { return ch >= 0x4E00 && ch <= 0x9FFF; });
        // The settings' names are the data's own words, in every language.
        const bool names_settings = code == base::kTaxCardNoCode;
        EXPECT_TRUE(!has_han || names_settings) << code << ": " << english;
        // Names are no English: the registry's root key, SQLite.
        std::string chinese = Shown(probe, cli::Language::kChinese);
        // Only the first occurrence of each name is taken out, so a message that repeats one would
        // be reported below.
        for (const std::string name : {"HKEY_LOCAL_MACHINE", "SQLite"}) {
          if (const std::size_t at = chinese.find(name); at != std::string::npos) {
            chinese.erase(at, name.size());
          }
        }
        // Looking at single bytes is enough: in UTF-8 the bytes of a Chinese character are all
        // above the ASCII range and cannot pass for a letter. Codes whose module text is shown
        // unchanged give back the probe's "源文件" here, so the check bears on those rendered from
        // the catalogue.
        const bool has_latin = std::any_of(chinese.begin(), chinese.end(), [](char ch) {
          return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        });
        EXPECT_FALSE(has_latin) << code << ": " << chinese;
        // The right count is found, and with one argument more the code would fall back to the
        // module's text again.
        break;
      }
      // The next argument is the digit after the last: "1", then "2". A digit is no known
      // statement or mark key, so it passes through those helpers as it is.
      arguments.push_back(AnsiString(std::to_string(n + 1)));
      // Reached with n at 7 only if none of the counts from 0 to 7 was accepted; the test then
      // stops here. The longest rows in use take five.
      ASSERT_LT(n, 7u) << code << " is rendered with no count of arguments";
    }
  }
  // No row has this code, so the loop in ReasonText runs out and the text comes back even in
  // English.
  const Sysutils::Exception unknown(platform::AnsiFromUtf8("未知"), "no_such_code", {});
  EXPECT_EQ(Shown(unknown, cli::Language::kEnglish), "未知");
  // The code is known but is rendered with two arguments, a path and an error number. With the
  // path alone the row is passed over, and no argument is read that is not there.
  const Sysutils::Exception short_of_one(platform::AnsiFromUtf8("原文"), platform::kFileCannotWrite,
                                         {"/o.XML"});
  EXPECT_EQ(Shown(short_of_one, cli::Language::kEnglish), "原文");
}

}  // namespace
