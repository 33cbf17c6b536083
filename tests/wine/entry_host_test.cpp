// SetSBRepData as the suite's host application meets it: the real DLL, the real
// folder dialog and message box, the registry the tax card is read from, and
// the file on disk.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <string>
#include <vector>

#include "host_support.h"

namespace host {
namespace {

// Drives the exported SetSBRepData through a real load of the DLL and checks every effect a host
// can see: result code, message buffer, dialogs, files on disk and the two exported context
// pointers. The EntryTest fixture writes the tax card and period to the registry and the filing to
// a scratch folder, and a DialogDriver answers the dialogs while the call runs. A test reads the
// driver only after it has been stopped. The groups follow the course of a run: kinds that export
// nothing, failures before the folder dialog, successes, then failures of a statements run.
// Registry keys are shared by all tests, so TearDown deletes them.
const std::wstring kProductKey = L"SOFTWARE\\Orvantis\\Quillmark";
// Built from kProductKey at start-up, which works because globals of one source file are
// initialized from top to bottom; keep kProductKey first.
const std::wstring kTaxCardKey = kProductKey + L"\\税卡";
const std::wstring kSystemKey = kProductKey + L"\\系统参数";

// 16 characters of two bytes each in code page 936, so 32 bytes and the zero make the 33 that
// NoSourceTest checks.
const std::wstring kStatementsFailure = L"没有生成资产负债表、利润表文件！";
const std::wstring kInvoiceFailure = L"没有生成发票明细文件！";
// Compared exactly with the message box text, so the line feed before the carriage return is part
// of what the tests pin down.
const std::wstring kSuccessPrefix = L"成功生成文件在：\n\r";
const std::wstring kFolderInstruction = L"选择目录要生成XML文件的目录";
const std::wstring kInformationCaption = L"信息";

const std::wstring kEntityName = L"北京示例科技有限公司";
const std::wstring kEntityCode = L"91110105MA01K7XQ3B";

// A small filing that both readers accept, with Chinese text in it.
constexpr char kValidFiling[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<DZSBB>
  <SB_SYB>
    <SB_SYB_JG><BBMC>利润表</BBMC></SB_SYB_JG>
    <SB_SYB_BTXX><NSRSBH>91110105MA01K7XQ3B</NSRSBH><BBRQ>2026-07-31</BBRQ></SB_SYB_BTXX>
    <SB_SYB_MXXX>
      <SB_SYB_XM><HC>1</HC><XMMC>一、主营业务收入</XMMC><BYS>286540.00</BYS><BNLJS>3012876.40</BNLJS></SB_SYB_XM>
    </SB_SYB_MXXX>
    <SB_SYB_BCZL>
      <SB_SYB_XM><HC>1</HC><XMMC>出售、处置部门所得收益</XMMC><BYS>0.00</BYS><BNLJS>0.00</BNLJS></SB_SYB_XM>
    </SB_SYB_BCZL>
  </SB_SYB>
  <SB_ZCFZB>
    <SB_ZCFZB_JG><BBMC>资产负债表</BBMC></SB_ZCFZB_JG>
    <SB_ZCFZB_BTXX><NSRSBH>91110105MA01K7XQ3B</NSRSBH><BBRQ>2026-07-31</BBRQ></SB_ZCFZB_BTXX>
    <SB_ZCFZB_MXXX>
      <SB_ZCFZB_XM><HC>1</HC><XMMC>货币资金</XMMC><NCS>51200.00</NCS><QMS>62310.55</QMS></SB_ZCFZB_XM>
    </SB_ZCFZB_MXXX>
  </SB_ZCFZB>
</DZSBB>
)";

// Quotes and the blank before the closing mark count, since it is compared byte by byte. It also
// tells a new export from the placeholder text that some tests put in the file beforehand.
constexpr char kDocumentStart[] = "<?xml version='1.0' encoding='UTF-8' ?>";

// The caller's message buffer, filled with a byte that no text of the module
// holds, so that every byte written (and every byte beyond) can be checked.
class MessageBuffer {
 public:
  // In code page 936 the second byte of a double-byte character skips 0x7F, so Chinese text cannot
  // contain this value by chance.
  static constexpr char kFill = '\x7F';
  MessageBuffer() { bytes_.fill(kFill); }
  char* data() { return bytes_.data(); }

  // True only if the call wrote no byte at all, not even a terminating zero; successful runs and
  // the kinds that do nothing are held to this.
  bool Untouched() const {
    for (char byte : bytes_) {
      if (byte != kFill) return false;
    }
    return true;
  }

  // Exactly `text` in code page 936 and its zero, nothing written after it.
  testing::AssertionResult Holds(const std::wstring& text) const {
    // Appending the zero to the expected string makes the comparison cover the terminator too. The
    // text and its zero must fit the 96 bytes, because the next line reads that many from the
    // buffer without a check.
    const std::string expected = ToCp936(text) + '\0';
    const std::string actual(bytes_.data(), expected.size());
    if (actual != expected) {
      // The conversion stops at the first zero, so a shorter text in the buffer is shown without
      // the fill bytes behind it.
      return testing::AssertionFailure()
             << "buffer holds \"" << ToUtf8(FromCp936(actual.c_str())) << "\"";
    }
    // Starts just past the zero: for the 33-byte statements text, bytes 33 to 95 must still be
    // fill. This catches a callee that pads or clears the rest of the buffer.
    for (size_t i = expected.size(); i < bytes_.size(); ++i) {
      if (bytes_[i] != kFill) {
        return testing::AssertionFailure() << "byte " << i << " after the text was written";
      }
    }
    return testing::AssertionSuccess();
  }

 private:
  std::array<char, 96> bytes_;
};

// A null source_path is passed on as it is, which the Null cases rely on.
int CallSetSBRepData(const char* source_path, int export_kind, MessageBuffer& buffer) {
  return Sbrep().set_sbrep_data(source_path, export_kind, buffer.data());
}

std::string Narrow(const std::wstring& path) { return ToCp936(path); }

// Each test starts from a tax card and a tax period in the registry and a
// scratch folder holding the filing ("申报数据\filing.xml") and an empty output
// folder ("报表输出"): Chinese names, so that paths cross the exports in code
// page 936.
class EntryTest : public testing::Test {
 protected:
  // Runs before each test on a new fixture object, so the scratch folder is new each time. Tests
  // that need another card, period or source overwrite these defaults before they export.
  void SetUp() override {
    Sbrep();  // a missing DLL or export fails here, once per test
    SetTaxCard(kEntityName, kEntityCode);
    SetPeriod(2026, 7);
    ASSERT_TRUE(CreateDirectoryW((scratch_ / L"申报数据").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(output_folder().c_str(), nullptr));
    WriteFileBytes(source_path(), kValidFiling);
  }

  // Runs even when an assertion ended the test early, so one test's card or period cannot leak
  // into the next.
  void TearDown() override {
    DeleteRegistryKey(kTaxCardKey);
    DeleteRegistryKey(kSystemKey);
  }

  static void SetTaxCard(const std::wstring& name, const std::wstring& code) {
    SetRegistryString(kTaxCardKey, L"纳税人名称", name);
    SetRegistryString(kTaxCardKey, L"纳税人识别号", code);
  }
  static void SetPeriod(DWORD year, DWORD month) {
    SetRegistryDword(kSystemKey, L"所属年度", year);
    SetRegistryDword(kSystemKey, L"所属月份", month);
  }

  std::wstring source_path() const { return scratch_ / L"申报数据\\filing.xml"; }
  std::wstring output_folder() const { return scratch_ / L"报表输出"; }
  // The period is year and month joined without padding: July 2026 gives "20267" and the name
  // YDCWBB_91110105MA01K7XQ3B_20267.XML, while November gives "202611".
  static std::wstring OutputName(const std::wstring& code, const std::wstring& period) {
    return L"YDCWBB_" + code + L"_" + period + L".XML";
  }

  // A statements export of the valid filing whose folder dialog is answered
  // with `folder` (nullopt: cancelled).
  int ExportStatements(std::optional<std::wstring> folder, MessageBuffer& buffer,
                       DialogDriver*& driver_out, int export_kind = 1) {
    // The new driver is built before the old one is destroyed; that order is harmless because the
    // previous call has already stopped the old one.
    driver_ = std::make_unique<DialogDriver>(std::move(folder));
    // The narrowed path is a temporary that lives until the end of this statement, long enough for
    // the call but not for keeping its pointer.
    int result = CallSetSBRepData(Narrow(source_path()).c_str(), export_kind, buffer);
    // Stop before anyone looks at what was seen, so that the record is complete when the caller
    // reads it.
    driver_->Stop();
    // The fixture keeps ownership. The pointer is valid until the next ExportStatements replaces
    // the driver, so a test with two runs must copy Seen() in between.
    driver_out = driver_.get();
    return result;
  }

  // What every failed statements run shows: -1, the failure text, no message
  // box, and a reason from GetLastExportError that names `culprit` (the file,
  // the setting, the value at fault).
  static void ExpectStatementsFailure(int result, const MessageBuffer& buffer,
                                      const DialogDriver& driver,
                                      const std::wstring& culprit = L"") {
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(buffer.Holds(kStatementsFailure));
    EXPECT_EQ(driver.MessageBoxes(), 0);
    const std::wstring reason = LastExportError();
    EXPECT_NE(reason, L"");
    // An empty culprit is found at position 0 of any reason, so callers that name none only
    // require the reason not to be empty.
    EXPECT_NE(reason.find(culprit), std::wstring::npos)
        << "reason \"" << ToUtf8(reason) << "\" does not name \"" << ToUtf8(culprit) << "\"";
  }

  // Declared before driver_ and therefore destroyed after it: the driver is gone before the folder
  // it may point to is removed.
  TempFolder scratch_;
  std::unique_ptr<DialogDriver> driver_;
};

// ---- Kinds without a statements run ---------------------------------------------

class OtherKindTest : public EntryTest, public testing::WithParamInterface<int> {};

TEST_P(OtherKindTest, DoesNothingAndSucceeds) {
  // Stands in for a plain string so that a mere read of the path can be detected, which the result
  // code would not reveal.
  GuardedText path(Narrow(source_path()));
  // The exports are variables holding pointers, hence the dereference. The values are taken before
  // the call because an earlier test in the same process may have left them non-null.
  void* sys_arg = *Sbrep().sys_arg;
  void* tax_card = *Sbrep().tax_card;
  MessageBuffer buffer;
  DialogDriver driver(output_folder());

  EXPECT_EQ(Sbrep().set_sbrep_data(path.get(), GetParam(), buffer.data()), 0);
  driver.Stop();
  EXPECT_FALSE(path.Touched()) << "the path was read";
  EXPECT_TRUE(buffer.Untouched());
  EXPECT_EQ(driver.Seen().size(), 0u);
  EXPECT_EQ(ListTree(output_folder()), std::vector<std::wstring>{});
  EXPECT_EQ(*Sbrep().sys_arg, sys_arg);
  EXPECT_EQ(*Sbrep().tax_card, tax_card);
}

// 0 and 4 lie just outside the kinds 1 to 3 that the other tests use; the negative and extreme
// values check that no range test or table lookup goes astray.
INSTANTIATE_TEST_SUITE_P(Kinds, OtherKindTest, testing::Values(0, 4, -1, INT_MAX, INT_MIN));

struct InvoiceCase {
  const char* name;
  bool null_path;
  const wchar_t* path;  // relative to the scratch folder; "" is the empty path
};

void PrintTo(const InvoiceCase& c, std::ostream* os) { *os << c.name; }

class InvoiceKindTest : public EntryTest, public testing::WithParamInterface<InvoiceCase> {};

TEST_P(InvoiceKindTest, AlwaysFailsWithItsOwnText) {
  const InvoiceCase& c = GetParam();
  // Looks at the first character, so path must not be null even when null_path is set. An empty
  // path stays empty instead of turning into the scratch folder itself.
  std::string path = *c.path ? Narrow(scratch_ / c.path) : std::string();
  void* sys_arg = *Sbrep().sys_arg;
  MessageBuffer buffer;
  DialogDriver driver(output_folder());

  EXPECT_EQ(CallSetSBRepData(c.null_path ? nullptr : path.c_str(), 3, buffer), -1);
  driver.Stop();
  // 11 characters of two bytes and the zero: 22 + 1 = 23.
  EXPECT_EQ(ToCp936(kInvoiceFailure).size() + 1, 23u);
  EXPECT_TRUE(buffer.Holds(kInvoiceFailure));
  EXPECT_EQ(driver.Seen().size(), 0u);
  EXPECT_EQ(ListTree(output_folder()), std::vector<std::wstring>{});
  // Holds even for the valid filing, so this kind ends without building a host context.
  EXPECT_EQ(*Sbrep().sys_arg, sys_arg);
}

INSTANTIATE_TEST_SUITE_P(Paths, InvoiceKindTest,
                         testing::Values(InvoiceCase{"ValidFiling", false, L"申报数据\\filing.xml"},
                                         InvoiceCase{"Missing", false, L"nothing.xml"},
                                         InvoiceCase{"Empty", false, L""},
                                         InvoiceCase{"Null", true, L""}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Statements runs that end before the folder dialog ---------------------------

struct NoSourceCase {
  const char* name;
  int export_kind;
  bool null_path;
  const wchar_t* path;  // relative to the scratch folder; "" is the empty path
};

void PrintTo(const NoSourceCase& c, std::ostream* os) { *os << c.name; }

class NoSourceTest : public EntryTest, public testing::WithParamInterface<NoSourceCase> {};

TEST_P(NoSourceTest, FailsWithoutDialogOrHostObjects) {
  const NoSourceCase& c = GetParam();
  std::string path = *c.path ? Narrow(scratch_ / c.path) : std::string();
  void* sys_arg = *Sbrep().sys_arg;
  void* tax_card = *Sbrep().tax_card;
  MessageBuffer buffer;
  DialogDriver driver(output_folder());

  int result = CallSetSBRepData(c.null_path ? nullptr : path.c_str(), c.export_kind, buffer);
  driver.Stop();
  // The reason must name the full path tried. For the empty and null paths there is nothing to
  // name, so only some reason is required.
  ExpectStatementsFailure(result, buffer, driver, *c.path ? scratch_ / c.path : L"");
  EXPECT_EQ(ToCp936(kStatementsFailure).size() + 1, 33u);
  EXPECT_EQ(driver.Seen().size(), 0u);
  // The file check comes before the host context.
  EXPECT_EQ(*Sbrep().sys_arg, sys_arg);
  EXPECT_EQ(*Sbrep().tax_card, tax_card);
}

// The Folder case names something that exists but is not a file, so a bare existence check would
// not pass; MissingKind2 shows that kind 2 takes the same way out.
INSTANTIATE_TEST_SUITE_P(
    Paths, NoSourceTest,
    testing::Values(NoSourceCase{"Missing", 1, false, L"申报数据\\nothing.xml"},
                    NoSourceCase{"Empty", 1, false, L""}, NoSourceCase{"Null", 1, true, L""},
                    NoSourceCase{"Folder", 1, false, L"申报数据"},
                    NoSourceCase{"MissingKind2", 2, false, L"申报数据\\nothing.xml"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Successful exports -------------------------------------------------------------

struct SuccessCase {
  const char* name;
  int export_kind;
  DWORD month;
  const wchar_t* period;  // as the file name carries it
};

void PrintTo(const SuccessCase& c, std::ostream* os) { *os << c.name; }

class SuccessTest : public EntryTest, public testing::WithParamInterface<SuccessCase> {};

TEST_P(SuccessTest, WritesTheFileAndShowsWhere) {
  const SuccessCase& c = GetParam();
  // Replaces the July period from SetUp, and must come before the export, which reads the registry
  // during the call.
  SetPeriod(2026, c.month);
  const std::wstring file = output_folder() + L"\\" + OutputName(kEntityCode, c.period);
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  ASSERT_EQ(ExportStatements(output_folder(), buffer, driver, c.export_kind), 0)
      << ToUtf8(LastExportError());
  // On success the path is shown only in the message box; the caller's buffer is for failure
  // texts.
  EXPECT_TRUE(buffer.Untouched());
  EXPECT_EQ(LastExportError(), L"");
  EXPECT_NE(*Sbrep().sys_arg, nullptr);
  EXPECT_NE(*Sbrep().tax_card, nullptr);

  std::vector<SeenDialog> seen = driver->Seen();
  // Fatal on a mismatch, because the lines below index both entries. The order matters as well:
  // folder dialog first, message second.
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].kind, DialogKind::kFolder);
  EXPECT_EQ(seen[0].text, kFolderInstruction);
  EXPECT_EQ(seen[1].kind, DialogKind::kMessage);
  EXPECT_EQ(seen[1].caption, kInformationCaption);
  EXPECT_EQ(seen[1].text, kSuccessPrefix + file);

  EXPECT_EQ(ListTree(output_folder()),
            std::vector<std::wstring>{OutputName(kEntityCode, c.period)});
  // A missing file becomes an empty string, so the checks below fail with a message instead of
  // reading an empty optional.
  std::string bytes = ReadFileBytes(file).value_or("");
  EXPECT_TRUE(bytes.starts_with(kDocumentStart)) << bytes.substr(0, 60);
  // The blank before the closing bracket belongs to the expected end tag.
  EXPECT_TRUE(bytes.ends_with(ToUtf8(L"</月度财务报表 >\r\n")));
  // The first line feed must also be the last byte, so the only line break is the one that ends
  // the file.
  EXPECT_EQ(bytes.find('\n'), bytes.size() - 1) << "a line break inside the document";
  // Texts from the registry and the filing arrive as UTF-8.
  EXPECT_NE(bytes.find(ToUtf8(kEntityName)), std::string::npos);
  EXPECT_NE(bytes.find(ToUtf8(L"货币资金")), std::string::npos);
  EXPECT_NE(bytes.find(ToUtf8(L"一、主营业务收入")), std::string::npos);
}

// One single-digit and one two-digit month, to show that the file name neither pads nor cuts the
// month.
INSTANTIATE_TEST_SUITE_P(KindsAndMonths, SuccessTest,
                         testing::Values(SuccessCase{"Kind1July", 1, 7, L"20267"},
                                         SuccessCase{"Kind2November", 2, 11, L"202611"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EntryTest, DriveRootGivesTwoBackslashesInARow) {
  std::wstring drive = Environment(L"SBREP_WINE_DRIVE");
  if (drive.empty()) GTEST_SKIP() << "SBREP_WINE_DRIVE is not set (run.sh maps the drive)";
  const std::wstring root = drive + L"\\";
  // Everything on the mapped drive is deleted here and again at the end. The first clearing also
  // removes what a run that stopped at an assertion left behind.
  ClearFolder(root);
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  ASSERT_EQ(ExportStatements(root, buffer, driver), 0) << ToUtf8(LastExportError());
  const std::wstring name = OutputName(kEntityCode, L"20267");
  ASSERT_EQ(driver->MessageBoxes(), 1);
  EXPECT_EQ(driver->Seen().back().text, kSuccessPrefix + drive + L"\\\\" + name);
  EXPECT_TRUE(FileExists(root + name));
  ClearFolder(root);
}

TEST_F(EntryTest, EachOfTwoExportsShowsItsOwnFile) {
  TempFolder second_folder;
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  ASSERT_EQ(ExportStatements(output_folder(), buffer, driver), 0) << ToUtf8(LastExportError());
  // A copy, since the second export replaces the driver that holds this record.
  const std::vector<SeenDialog> first = driver->Seen();
  void* first_sys_arg = *Sbrep().sys_arg;
  void* first_tax_card = *Sbrep().tax_card;

  // Card, period, folder and kind all change, so anything kept from the first run would show up in
  // the second name, message or document.
  SetTaxCard(L"上海另一家贸易有限公司", L"310000000000000");
  SetPeriod(2027, 1);
  ASSERT_EQ(ExportStatements(second_folder.path().wstring(), buffer, driver, 2), 0)
      << ToUtf8(LastExportError());
  const std::vector<SeenDialog> second = driver->Seen();

  const std::wstring first_file = output_folder() + L"\\" + OutputName(kEntityCode, L"20267");
  const std::wstring second_file = second_folder / OutputName(L"310000000000000", L"20271");
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.back().text, kSuccessPrefix + first_file);
  EXPECT_EQ(second.back().text, kSuccessPrefix + second_file);
  EXPECT_TRUE(FileExists(first_file));
  EXPECT_TRUE(FileExists(second_file));
  // Every run reads the card afresh into a new host context.
  EXPECT_NE(*Sbrep().sys_arg, first_sys_arg);
  EXPECT_NE(*Sbrep().tax_card, first_tax_card);
  std::string bytes = ReadFileBytes(second_file).value_or("");
  EXPECT_NE(bytes.find(ToUtf8(L"上海另一家贸易有限公司")), std::string::npos);
  EXPECT_EQ(bytes.find(ToUtf8(kEntityName)), std::string::npos);
}

TEST_F(EntryTest, ReplacesAnExistingFileSilently) {
  const std::wstring file = output_folder() + L"\\" + OutputName(kEntityCode, L"20267");
  WriteFileBytes(file, "an older export\r\n");
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  ASSERT_EQ(ExportStatements(output_folder(), buffer, driver), 0) << ToUtf8(LastExportError());
  // Exactly one of each dialog: a question about overwriting would raise the count.
  EXPECT_EQ(driver->FolderDialogs(), 1);
  EXPECT_EQ(driver->MessageBoxes(), 1);
  EXPECT_TRUE(ReadFileBytes(file).value_or("").starts_with(kDocumentStart));
}

// ---- Failed statements runs ----------------------------------------------------------

TEST_F(EntryTest, CancelledFolderDialogWritesNothing) {
  // Lists the whole scratch folder, not just the output folder, so a stray file beside the source
  // would be noticed too.
  const std::vector<std::wstring> before = ListTree(scratch_.path());
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  int result = ExportStatements(std::nullopt, buffer, driver);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(buffer.Holds(kStatementsFailure));
  EXPECT_EQ(driver->FolderDialogs(), 1);
  EXPECT_EQ(driver->MessageBoxes(), 0);
  EXPECT_EQ(ListTree(scratch_.path()), before);
}

TEST_F(EntryTest, SourceThatIsNotWellFormedFailsBeforeTheDialog) {
  // SB_SYB is still open when DZSBB closes. The file exists and can be read, so the run gets past
  // the file check and fails in parsing.
  WriteFileBytes(source_path(), "<?xml version=\"1.0\"?>\n<DZSBB><SB_SYB></DZSBB>\n");
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  int result = ExportStatements(output_folder(), buffer, driver);
  ExpectStatementsFailure(result, buffer, *driver, source_path());
  EXPECT_EQ(driver->Seen().size(), 0u);
  EXPECT_EQ(ListTree(output_folder()), std::vector<std::wstring>{});
}

TEST_F(EntryTest, TaxCardWithoutCodeFailsBeforeTheDialog) {
  // Removes just the code; the name and the period stay, so the reason must point at this one
  // setting.
  DeleteRegistryValue(kTaxCardKey, L"纳税人识别号");
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  int result = ExportStatements(output_folder(), buffer, driver);
  ExpectStatementsFailure(result, buffer, *driver, L"纳税人识别号");
  EXPECT_EQ(driver->Seen().size(), 0u);
  EXPECT_EQ(ListTree(output_folder()), std::vector<std::wstring>{});
}

TEST_F(EntryTest, ReadOnlyTargetIsLeftAsItWas) {
  const std::wstring file = output_folder() + L"\\" + OutputName(kEntityCode, L"20267");
  WriteFileBytes(file, "an older export\r\n");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  int result = ExportStatements(output_folder(), buffer, driver);
  ExpectStatementsFailure(result, buffer, *driver, file);
  // The dialog did appear, so this failure comes after the folder is chosen, unlike the source and
  // tax card failures above.
  EXPECT_EQ(driver->FolderDialogs(), 1);
  EXPECT_EQ(ReadFileBytes(file), "an older export\r\n");
  // The attribute is checked as well as the bytes, which rules out an export that clears it in
  // order to write.
  EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  // No second file may remain either, such as a partly written or temporary one.
  EXPECT_EQ(ListTree(output_folder()),
            std::vector<std::wstring>{OutputName(kEntityCode, L"20267")});
}

// A tax card code is spliced into the file name: one that would leave the chosen
// folder or name something other than a plain file is refused.
class UnsafeCodeTest : public EntryTest, public testing::WithParamInterface<const wchar_t*> {};

TEST_P(UnsafeCodeTest, WritesNothing) {
  SetTaxCard(kEntityName, GetParam());
  // The code "..\x" would give the name YDCWBB_..\x_20267.XML, which is no longer a single file
  // name, so the whole scratch tree is compared and not only the output folder.
  const std::vector<std::wstring> before = ListTree(scratch_.path());
  MessageBuffer buffer;
  DialogDriver* driver = nullptr;

  int result = ExportStatements(output_folder(), buffer, driver);
  // The reason must quote the refused code itself. Whether the folder dialog appeared first is
  // left open here.
  ExpectStatementsFailure(result, buffer, *driver, GetParam());
  EXPECT_EQ(ListTree(scratch_.path()), before);
}

// Both path separators, the colon of drives and streams, and a wildcard, none of which Windows
// allows within a plain file name.
INSTANTIATE_TEST_SUITE_P(Codes, UnsafeCodeTest, testing::Values(L"..\\x", L"a/b", L"a:b", L"?"));

}  // namespace
}  // namespace host
