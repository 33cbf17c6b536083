// The ground the entry tests stand on: the host's code page, the module's exports
// as a host finds them, and a dialog driver that really sees and answers the
// dialogs (without it every "no dialog was shown" would pass by default).
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>

#include "host_support.h"

namespace host {
namespace {

TEST(HostTest, RunsWithCodePage936) {
  EXPECT_EQ(GetACP(), 936u);
  EXPECT_EQ(ToCp936(L"没有生成发票明细文件！").size(), 22u);
}

TEST(HostTest, FindsTheExportsByTheirUndecoratedNames) {
  const Module& module = Sbrep();
  EXPECT_NE(module.set_sbrep_data, nullptr);
  EXPECT_NE(module.get_last_export_error, nullptr);
  // Null until the first statement run (none has run when the module is loaded).
  EXPECT_EQ(module.sys_arg_at_load, nullptr);
  EXPECT_EQ(module.tax_card_at_load, nullptr);
}

TEST(GuardedTextTest, NoticesTheFirstRead) {
  GuardedText text("C:\\filing.xml");
  EXPECT_FALSE(text.Touched());
  EXPECT_EQ(std::strlen(text.get()), 13u);  // let through
  EXPECT_TRUE(text.Touched());
}

TEST(DialogDriverTest, ReadsAndClosesAMessageBox) {
  DialogDriver driver;
  int answer = MessageBoxW(nullptr, L"第一行\n\r第二行", L"信息", MB_OK | MB_ICONINFORMATION);
  driver.Stop();
  EXPECT_EQ(answer, IDOK);
  ASSERT_EQ(driver.Seen().size(), 1u);
  EXPECT_EQ(driver.Seen()[0].kind, DialogKind::kMessage);
  EXPECT_EQ(driver.Seen()[0].caption, L"信息");
  EXPECT_EQ(driver.Seen()[0].text, L"第一行\n\r第二行");
}

// SHBrowseForFolderW as the module calls it; nullopt when cancelled.
std::optional<std::wstring> BrowseForFolder() {
  BROWSEINFOW info{};
  info.lpszTitle = L"选择目录";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&info);
  if (item == nullptr) return std::nullopt;
  wchar_t path[MAX_PATH] = {};
  bool ok = SHGetPathFromIDListW(item, path);
  CoTaskMemFree(item);
  if (!ok) return std::wstring(L"(no path)");
  return std::wstring(path);
}

TEST(DialogDriverTest, AnswersAFolderDialogWithAFolder) {
  TempFolder folder;
  DialogDriver driver(folder.path().wstring());
  std::optional<std::wstring> chosen = BrowseForFolder();
  driver.Stop();
  EXPECT_EQ(chosen, folder.path().wstring());
  ASSERT_EQ(driver.Seen().size(), 1u);
  EXPECT_EQ(driver.Seen()[0].kind, DialogKind::kFolder);
  EXPECT_EQ(driver.Seen()[0].text, L"选择目录");
}

// run.sh maps a drive letter to a scratch folder for the drive-root cases.
TEST(DialogDriverTest, AnswersAFolderDialogWithADriveRoot) {
  std::wstring drive = Environment(L"SBREP_WINE_DRIVE");
  if (drive.empty()) GTEST_SKIP() << "SBREP_WINE_DRIVE is not set (run.sh sets it)";
  DialogDriver driver(drive + L"\\");
  EXPECT_EQ(BrowseForFolder(), drive + L"\\");
}

TEST(DialogDriverTest, CancelsAFolderDialog) {
  DialogDriver driver;
  EXPECT_EQ(BrowseForFolder(), std::nullopt);
  driver.Stop();
  EXPECT_EQ(driver.FolderDialogs(), 1);
}

}  // namespace
}  // namespace host
