// Settings that an XML document cannot hold, met through SetSBRepData as the
// suite's host meets them: the run fails before the folder dialog, and nothing
// is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_support.h"

namespace host {
namespace {

// Runs one export per hostile registry value and checks that it is refused early. The fixture
// first stores a consistent set of settings and a matching filing, then the test body overwrites
// or adds a single value, so that value is the odd input. The registry is shared by the whole
// process, so the cases depend on the clean-up after each one.
const std::wstring kProductKey = L"SOFTWARE\\Orvantis\\Quillmark";
const std::wstring kTaxCardKey = kProductKey + L"\\税卡";
const std::wstring kSystemKey = kProductKey + L"\\系统参数";
const std::wstring kInterfaceKey = kProductKey + L"\\数据接口";

// The taxpayer number and the date 2026-07-31 agree with what SetUp stores (year 2026, month 7);
// change them together.
constexpr char kFiling[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<DZSBB>
  <SB_SYB>
    <SB_SYB_JG><BBMC>利润表</BBMC></SB_SYB_JG>
    <SB_SYB_BTXX><NSRSBH>91110105MA01K7XQ3B</NSRSBH><BBRQ>2026-07-31</BBRQ></SB_SYB_BTXX>
    <SB_SYB_MXXX><SB_SYB_XM><HC>1</HC><XMMC>收入</XMMC><BYS>1.00</BYS><BNLJS>2.00</BNLJS></SB_SYB_XM></SB_SYB_MXXX>
    <SB_SYB_BCZL></SB_SYB_BCZL>
  </SB_SYB>
  <SB_ZCFZB>
    <SB_ZCFZB_JG><BBMC>资产负债表</BBMC></SB_ZCFZB_JG>
    <SB_ZCFZB_BTXX><NSRSBH>91110105MA01K7XQ3B</NSRSBH><BBRQ>2026-07-31</BBRQ></SB_ZCFZB_BTXX>
    <SB_ZCFZB_MXXX><SB_ZCFZB_XM><HC>1</HC><XMMC>货币资金</XMMC><NCS>3.00</NCS><QMS>4.00</QMS></SB_ZCFZB_XM></SB_ZCFZB_MXXX>
  </SB_ZCFZB>
</DZSBB>
)";

struct HostileSetting {
  // Becomes the test name's suffix, so it must be unique and hold only letters, digits and
  // underscores.
  const char* label;
  const wchar_t* key_suffix;  // below the product key
  const wchar_t* name;
  std::wstring value;
  // Matched as a substring of the last export error, so a case may give just the code point.
  const wchar_t* reason_part;
};

void PrintTo(const HostileSetting& c, std::ostream* os) { *os << c.label; }

class HostileSettingTest : public testing::TestWithParam<HostileSetting> {
 protected:
  void SetUp() override {
    Sbrep();
    SetRegistryString(kTaxCardKey, L"纳税人名称", L"北京示例科技有限公司");
    SetRegistryString(kTaxCardKey, L"纳税人识别号", L"91110105MA01K7XQ3B");
    SetRegistryDword(kSystemKey, L"所属年度", 2026);
    SetRegistryDword(kSystemKey, L"所属月份", 7);
    ASSERT_TRUE(CreateDirectoryW(output_folder().c_str(), nullptr));
    WriteFileBytes(source_path(), kFiling);
  }
  // kInterfaceKey exists only in the case that writes it; deleting a missing key is no failure.
  void TearDown() override {
    DeleteRegistryKey(kTaxCardKey);
    DeleteRegistryKey(kSystemKey);
    DeleteRegistryKey(kInterfaceKey);
  }
  std::wstring source_path() const { return scratch_ / L"filing.xml"; }
  std::wstring output_folder() const { return scratch_ / L"报表输出"; }

  TempFolder scratch_;
};

TEST_P(HostileSettingTest, FailsBeforeTheFolderDialogAndWritesNothing) {
  const HostileSetting& c = GetParam();
  SetRegistryString(kProductKey + c.key_suffix, c.name, c.value);
  // The expected message is 16 double-byte characters, 32 bytes plus the terminator.
  char buffer[64] = {};
  // Started before the call, which would block on a modal dialog. It offers a usable folder, so a
  // run that wrongly got that far could write files and fail the last check too.
  DialogDriver driver(output_folder());
  const int result = Sbrep().set_sbrep_data(ToCp936(source_path()).c_str(), 1, buffer);
  driver.Stop();

  EXPECT_EQ(result, -1);
  EXPECT_EQ(FromCp936(buffer), L"没有生成资产负债表、利润表文件！");
  const std::wstring reason = LastExportError();
  EXPECT_NE(reason.find(c.reason_part), std::wstring::npos) << ToUtf8(reason);
  EXPECT_EQ(driver.FolderDialogs(), 0);
  EXPECT_EQ(driver.MessageBoxes(), 0);
  EXPECT_EQ(ListTree(output_folder()), std::vector<std::wstring>{});
}

// The third value is joined from two strings because a hex escape takes every hex digit that
// follows: "\x0001b" would be the single character U+001B.
INSTANTIATE_TEST_SUITE_P(
    Values, HostileSettingTest,
    testing::Values(HostileSetting{"NameWithU0001", L"\\税卡", L"纳税人名称", L"北京\x0001示例",
                                   L"“纳税人名称”含有XML文件不能容纳的字符 U+0001"},
                    HostileSetting{"NameWithEscape", L"\\税卡", L"纳税人名称", L"\x001B[31m",
                                   L"U+001B"},
                    HostileSetting{"NamespaceBaseWithU0001", L"\\数据接口", L"命名空间",
                                   std::wstring(L"http://a\x0001") + L"b",
                                   L"“命名空间”含有XML文件不能容纳的字符 U+0001"}),
    [](const testing::TestParamInfo<HostileSetting>& info) { return info.param.label; });

}  // namespace
}  // namespace host
