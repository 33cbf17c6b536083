// The filing-data readers and the record writers inside the real DLL: the files
// it writes for the shared sample filings must be byte for byte the expected
// files that the native build is held to, and a faulty filing must be refused
// with the reason that names its defect.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "host_support.h"

namespace host {
namespace {

const std::wstring kProductKey = L"SOFTWARE\\Orvantis\\Quillmark";
const std::wstring kTaxCardKey = kProductKey + L"\\税卡";
const std::wstring kSystemKey = kProductKey + L"\\系统参数";

// The tax card the expected files were made with.
const std::wstring kEntityName = L"华信商贸有限公司 & <测试>";
const std::wstring kEntityCode = L"91110105MA01K7XQ3B";
const std::wstring kOutputName = L"YDCWBB_91110105MA01K7XQ3B_202611.XML";

class StatementsHostTest : public testing::Test {
 protected:
  void SetUp() override {
    Sbrep();
    SetRegistryString(kTaxCardKey, L"纳税人名称", kEntityName);
    SetRegistryString(kTaxCardKey, L"纳税人识别号", kEntityCode);
    SetRegistryDword(kSystemKey, L"所属年度", 2026);
    SetRegistryDword(kSystemKey, L"所属月份", 11);
    fixtures_ = Environment(L"SBREP_FIXTURES");
    ASSERT_FALSE(fixtures_.empty()) << "SBREP_FIXTURES is not set (run.sh sets it)";
  }

  void TearDown() override {
    DeleteRegistryKey(kTaxCardKey);
    DeleteRegistryKey(kSystemKey);
  }

  // Runs a statements export of the file at `source`, answering the folder
  // dialog with the scratch folder.
  int Export(const std::wstring& source) {
    DialogDriver driver(scratch_.path().wstring());
    std::array<char, 96> buffer{};
    const int result = Sbrep().set_sbrep_data(ToCp936(source).c_str(), 1, buffer.data());
    driver.Stop();
    folder_dialogs_ = driver.FolderDialogs();
    message_ = FromCp936(buffer.data());
    return result;
  }

  std::wstring fixtures_;
  TempFolder scratch_;
  int folder_dialogs_ = 0;
  std::wstring message_;
};

struct GoldenCase {
  const char* name;
  const wchar_t* filing;    // below the fixtures folder
  const wchar_t* expected;  // below the fixtures folder
};

void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class StatementsGoldenTest : public StatementsHostTest,
                             public testing::WithParamInterface<GoldenCase> {};

TEST_P(StatementsGoldenTest, WritesTheExpectedBytes) {
  const GoldenCase& c = GetParam();
  const std::optional<std::string> expected = ReadFileBytes(fixtures_ + L"\\" + c.expected);
  ASSERT_TRUE(expected.has_value()) << ToUtf8(c.expected) << " is missing";

  ASSERT_EQ(Export(fixtures_ + L"\\" + c.filing), 0) << ToUtf8(LastExportError());
  EXPECT_EQ(folder_dialogs_, 1);
  EXPECT_EQ(ListFolder(scratch_.path()), std::vector<std::wstring>{kOutputName});
  const std::optional<std::string> written = ReadFileBytes(scratch_ / kOutputName);
  ASSERT_TRUE(written.has_value());
  if (*written != *expected) {
    size_t at = 0;
    while (at < written->size() && at < expected->size() && (*written)[at] == (*expected)[at]) ++at;
    const size_t from = at < 40 ? 0 : at - 40;
    ADD_FAILURE() << "the written file (" << written->size() << " bytes) differs from "
                  << ToUtf8(c.expected) << " (" << expected->size() << " bytes) at byte " << at
                  << "\n  written:  " << written->substr(from, 120)
                  << "\n  expected: " << expected->substr(from, 120);
  }
}

INSTANTIATE_TEST_SUITE_P(Filings, StatementsGoldenTest,
                         testing::Values(GoldenCase{"sample", L"..\\..\\samples\\sample_filing.xml",
                                                    L"statements\\sample_expected.XML"},
                                         GoldenCase{"edge", L"statements\\edge_filing.xml",
                                                    L"statements\\edge_expected.XML"}),
                         [](const testing::TestParamInfo<GoldenCase>& info) {
                           return std::string(info.param.name);
                         });

// Faulty filings: -1, the caller's failure text, no folder dialog, no file,
// and the reader's reason for the defect behind GetLastExportError.
struct FaultCase {
  const char* name;
  const char* filing;  // UTF-8, written to a file as it stands
  const wchar_t* reason;
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class StatementsFaultTest : public StatementsHostTest,
                            public testing::WithParamInterface<FaultCase> {};

TEST_P(StatementsFaultTest, IsRefusedWithItsReason) {
  const FaultCase& c = GetParam();
  TempFolder source_folder;
  const std::wstring source = source_folder / L"filing.xml";
  WriteFileBytes(source, c.filing);

  EXPECT_EQ(Export(source), -1);
  EXPECT_EQ(message_, L"没有生成资产负债表、利润表文件！");
  EXPECT_EQ(LastExportError(), c.reason);
  EXPECT_EQ(folder_dialogs_, 0);
  EXPECT_EQ(ListFolder(scratch_.path()), std::vector<std::wstring>{});
}

constexpr char kIncomeWithoutSupplement[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<DZSBB>
  <SB_SYB>
    <SB_SYB_JG><BBMC>利润表</BBMC></SB_SYB_JG>
    <SB_SYB_BTXX><NSRSBH>9111</NSRSBH><BBRQ>2026-11-30</BBRQ></SB_SYB_BTXX>
    <SB_SYB_MXXX/>
  </SB_SYB>
  <SB_ZCFZB/>
</DZSBB>
)";

constexpr char kEmptyBalanceSheetStructure[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<DZSBB>
  <SB_SYB>
    <SB_SYB_JG>x</SB_SYB_JG>
    <SB_SYB_BTXX><A>1</A><B>2026-11-30</B></SB_SYB_BTXX>
    <SB_SYB_MXXX/>
    <SB_SYB_BCZL><SB_SYB_XM><HC>1</HC></SB_SYB_XM></SB_SYB_BCZL>
  </SB_SYB>
  <SB_ZCFZB>
    <SB_ZCFZB_JG>
    </SB_ZCFZB_JG>
    <SB_ZCFZB_BTXX><A>1</A><B>2026-11-30</B></SB_ZCFZB_BTXX>
    <SB_ZCFZB_MXXX/>
  </SB_ZCFZB>
</DZSBB>
)";

constexpr char kCellHoldingElements[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<DZSBB>
  <SB_SYB>
    <SB_SYB_JG>x</SB_SYB_JG>
    <SB_SYB_BTXX><A>1</A><B>2026-11-30</B></SB_SYB_BTXX>
    <SB_SYB_MXXX>
      <SB_SYB_XM><HC>1</HC><XMMC>收入</XMMC><BYS><Y>1</Y></BYS><BNLJS>2</BNLJS></SB_SYB_XM>
    </SB_SYB_MXXX>
    <SB_SYB_BCZL><SB_SYB_XM/></SB_SYB_BCZL>
  </SB_SYB>
</DZSBB>
)";

// 65 balance sheet items, one more than the table holds.
std::string TooManyItems() {
  std::string filing =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DZSBB><SB_SYB><SB_SYB_JG>x</SB_SYB_JG>"
      "<SB_SYB_BTXX><A>1</A></SB_SYB_BTXX><SB_SYB_MXXX/><SB_SYB_BCZL><R/></SB_SYB_BCZL></SB_SYB>"
      "<SB_ZCFZB><SB_ZCFZB_JG>x</SB_ZCFZB_JG><SB_ZCFZB_BTXX><A>1</A></SB_ZCFZB_BTXX>"
      "<SB_ZCFZB_MXXX>\n";
  for (int i = 1; i <= 65; ++i) {
    filing += "  <SB_ZCFZB_XM><HC>" + std::to_string(i) + "</HC><XMMC>项目</XMMC></SB_ZCFZB_XM>\n";
  }
  return filing + "</SB_ZCFZB_MXXX></SB_ZCFZB></DZSBB>\n";
}
const std::string kTooManyItems = TooManyItems();

INSTANTIATE_TEST_SUITE_P(
    Filings, StatementsFaultTest,
    testing::Values(
        // Both statements are faulty: the income statement is read first.
        FaultCase{"income_without_supplement", kIncomeWithoutSupplement,
                  L"“SB_SYB”中缺少元素“SB_SYB_BCZL”"},
        FaultCase{"empty_balance_sheet_structure", kEmptyBalanceSheetStructure,
                  L"元素“SB_ZCFZB_JG”没有子节点"},
        FaultCase{"cell_holding_elements", kCellHoldingElements,
                  L"利润表“SB_SYB_MXXX”第1行的第3个单元格含有元素，不是文本"},
        FaultCase{"65_balance_sheet_items", kTooManyItems.c_str(),
                  L"资产负债表“SB_ZCFZB_MXXX”共有65行，资产负债表最多只能有64行"}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// Sources no filing resembles: refused before the folder question, with a
// reason that says what was wrong with them.
class StatementsOversizeTest : public StatementsHostTest {
 protected:
  std::wstring WriteSource(const std::string& bytes) {
    const std::wstring source = source_folder_ / L"filing.xml";
    WriteFileBytes(source, bytes);
    return source;
  }
  TempFolder source_folder_;
};

TEST_F(StatementsOversizeTest, SourceOverTheLimitIsRefusedWithItsSize) {
  const std::string filing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DZSBB>" +
                             std::string(2 * 1024 * 1024, ' ') + "</DZSBB>\n";
  const std::wstring source = WriteSource(filing);
  EXPECT_EQ(Export(source), -1);
  EXPECT_EQ(LastExportError(), L"源文件“" + source + L"”有" + std::to_wstring(filing.size()) +
                                   L"字节，超过月度申报数据的上限2097152字节");
  EXPECT_EQ(folder_dialogs_, 0);
}

// MSXML's own limit of 256 levels refuses it, so the reason after the file's
// name is the parser's (Wine's: "Excessive depth in document: 256 ...").
TEST_F(StatementsOversizeTest, SourceNestedDeeperThan256LevelsIsRefused) {
  std::string filing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DZSBB>";
  for (int i = 0; i < 300; ++i) filing += "<a>";
  for (int i = 0; i < 300; ++i) filing += "</a>";
  const std::wstring source = WriteSource(filing + "</DZSBB>\n");
  EXPECT_EQ(Export(source), -1);
  EXPECT_EQ(LastExportError(), L"源文件“" + source + L"”的元素嵌套超过256层");
  EXPECT_EQ(folder_dialogs_, 0);
}

}  // namespace
}  // namespace host
