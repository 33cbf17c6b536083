// What only the Windows backends of the platform layer have, run under Wine
// against the module's objects: code page 936 text, the file system and the
// dialogs. The contracts both builds hold (tests/contract) are compiled into
// this program too.
//
// The dialogs are answered from a second thread, as a user would answer them.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it builds on.
#include <shlobj.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/file_system/file_system.h"
#include "platform/file_system/file_system_testing.h"
#include "platform/text/text.h"
#include "platform/user_interface/user_interface.h"
#include "sbrep/sysutils.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using System::AnsiString;

// ---- Helpers, independent of the code under test ----------------------------------

std::string Narrow(const std::wstring& wide) {
  const int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string narrow(size, '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), narrow.data(), size,
                      nullptr, nullptr);
  return narrow;
}

AnsiString NarrowPath(const fs::path& path) { return Narrow(path.wstring()); }

// Text of the module's language as it is held in this UTF-8 source.
AnsiString Cp936(std::u16string_view text) {
  return Narrow(std::wstring(text.begin(), text.end()));
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::wstring> FileNames(const fs::path& folder) {
  std::vector<std::wstring> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().wstring());
  }
  return names;
}

// A fresh folder below the temporary folder, with a Chinese name so that every
// path crosses the code page conversion; removed with everything in it.
class ScratchFolder : public ::testing::Test {
 protected:
  void TearDown() override { platform::FailNthWriteForTesting(0); }

  sbrep::testing::TempDir scratch_{"sbrep平台测试_"};
  fs::path folder_ = scratch_.path();
};

// ---- Text conversions -------------------------------------------------------------

TEST(TextWin32, SystemCodePageIs936) {
  // Everything below assumes the runner's zh_CN locale; a different code page
  // would make the other failures misleading.
  ASSERT_EQ(GetACP(), 936u);
}

TEST(TextWin32, UnconvertibleAndMalformedTextIsReplaced) {
  struct NarrowCase {
    const char* name;
    std::u16string_view wide;
    std::string_view narrow;
  };
  // Characters that code page 936 lacks become '?', without best-fit look-alikes.
  const NarrowCase to_narrow[] = {
      {"hangul", u"a\uD55Cb", "a?b"},
      {"latin capital with grave", u"\u00C0", "?"},
      {"lone surrogate", u"x\xD800y", "x?y"},
  };
  for (const auto& c : to_narrow) {
    EXPECT_EQ(platform::AnsiFromWide(c.wide).str(), c.narrow) << c.name;
  }

  struct WideCase {
    const char* name;
    std::string_view bytes;
    std::u16string_view wide;
  };
  const WideCase from_narrow[] = {
      {"lead byte at the end", "ab\x81", u"ab\uFFFD"},
      {"lead byte before ASCII",
       "\x81"
       "0z",
       u"\uFFFD0z"},
      {"valid pair after a bad one", "\x81\x20\xC0\xFB", u"\uFFFD 利"},
  };
  for (const auto& c : from_narrow) {
    EXPECT_EQ(platform::WideFromAnsi(c.bytes), c.wide) << c.name;
  }
}

// ---- File system ------------------------------------------------------------------

using FileSystemWin32 = ScratchFolder;

// What both backends hold is in tests/contract/file_system_contract_test.cpp;
// here what only Windows has: its path delimiter, the read-only attribute, and
// a save that takes more than one write.
TEST(FileSystemWin32Paths, DelimiterIsABackslash) { EXPECT_EQ(platform::kPathDelimiter, '\\'); }

TEST_F(FileSystemWin32, FailedSaveLeavesTargetAndNoTemporaryFile) {
  const fs::path file = folder_ / L"报表.XML";
  const AnsiString path = NarrowPath(file);
  const std::string old_content = "old content\r\n";
  const std::string big(3u << 20, 'n');  // more than one write

  struct Case {
    const char* name;
    int failing_write;
    bool read_only;
  };
  const Case cases[] = {
      {"read-only target", 0, true},
      {"disk full after a part was written", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(file, old_content);
    if (c.read_only) SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY);
    platform::FailNthWriteForTesting(c.failing_write);
    try {
      platform::WriteFileAtomically(path, big);
      ADD_FAILURE() << "no error";
    } catch (const Sysutils::EFileError& error) {
      const std::string message = error.Message().str();
      EXPECT_EQ(message.rfind(Cp936(u"无法写入文件“").str() + path.str() + Cp936(u"”：").str(), 0),
                0u)
          << message;
      EXPECT_GT(message.size(), path.str().size() + 16) << "no system text";
    }
    platform::FailNthWriteForTesting(0);
    SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadBytes(file), old_content);
    EXPECT_EQ(FileNames(folder_), std::vector<std::wstring>{L"报表.XML"});
  }
}

// ---- Dialogs ----------------------------------------------------------------------

// Answers the first dialog (window class "#32770") that this process shows: a
// folder dialog with `folder` (or a cancel when empty), a message box with OK.
// Keeps what the dialog showed. Gives up with a cancel after about half a minute,
// so that a dialog nobody recognises cannot hold the test for ever.
class DialogAnswerer {
 public:
  explicit DialogAnswerer(std::wstring folder = L"")
      : folder_(std::move(folder)), thread_([this] { Run(); }) {}
  ~DialogAnswerer() { Join(); }

  // Waits until the dialog has been answered (or given up); read the fields after.
  void Join() {
    if (thread_.joinable()) thread_.join();
  }

  std::wstring caption;
  std::vector<std::wstring> texts;  // of the static controls, in window order
  bool seen = false;

 private:
  static BOOL CALLBACK FindDialog(HWND window, LPARAM found) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
        std::wstring(name) == L"#32770") {
      *reinterpret_cast<HWND*>(found) = window;
      return FALSE;
    }
    return TRUE;
  }
  static std::wstring TextOf(HWND window) {
    std::wstring text(GetWindowTextLengthW(window) + 1, L'\0');
    text.resize(GetWindowTextW(window, text.data(), static_cast<int>(text.size())));
    return text;
  }
  static BOOL CALLBACK CollectStatic(HWND child, LPARAM texts) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (std::wstring(name) == L"Static") {
      reinterpret_cast<std::vector<std::wstring>*>(texts)->push_back(TextOf(child));
    }
    return TRUE;
  }

  void Run() {
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 300 && dialog == nullptr; ++attempt) {
      Sleep(100);
      EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&dialog));
    }
    if (dialog == nullptr) return;
    seen = true;
    Sleep(200);  // let the dialog finish its set-up before it is answered
    caption = TextOf(dialog);
    EnumChildWindows(dialog, CollectStatic, reinterpret_cast<LPARAM>(&texts));
    const bool folder_dialog = FindWindowExW(dialog, nullptr, L"SysTreeView32", nullptr) != nullptr;
    if (folder_dialog && !folder_.empty()) {
      SendMessageW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder_.c_str()));
    }
    PostMessageW(dialog, WM_COMMAND, folder_dialog && folder_.empty() ? IDCANCEL : IDOK, 0);
  }

  std::wstring folder_;
  std::thread thread_;
};

bool Contains(const std::vector<std::wstring>& texts, const std::wstring& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

using UserInterfaceWin32 = ScratchFolder;

TEST_F(UserInterfaceWin32, ChosenFolderComesBackWithoutTrailingBackslash) {
  // Wine's dialog does not select folders inside the user's profile (where the
  // temporary folder is), so this one stands on drive C:.
  const sbrep::testing::TempDir output("sbrep输出目录", L"C:\\");
  const fs::path& chosen = output.path();
  struct Case {
    const char* name;
    std::wstring select;
    std::wstring expected;
  };
  const Case cases[] = {
      {"folder", chosen.wstring(), chosen.wstring()},
      {"drive root", L"C:\\", L"C:\\"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AnsiString folder = "untouched";
    bool chosen_one = false;
    {
      DialogAnswerer answerer(c.select);
      chosen_one = platform::PlatformUserInterface().ChooseFolder(
          platform::AnsiFromUtf8("选择目录要生成XML文件的目录"), folder);
    }
    ASSERT_TRUE(chosen_one);
    EXPECT_EQ(folder.str(), Narrow(c.expected));
  }
}

TEST_F(UserInterfaceWin32, FolderDialogShowsTheInstructionAndCanBeCancelled) {
  AnsiString folder = "untouched";
  DialogAnswerer answerer;  // cancels
  const bool chosen = platform::PlatformUserInterface().ChooseFolder(
      platform::AnsiFromUtf8("选择目录要生成XML文件的目录"), folder);
  answerer.Join();
  EXPECT_FALSE(chosen);
  EXPECT_EQ(folder.str(), "untouched");
  EXPECT_TRUE(answerer.seen);
  EXPECT_TRUE(Contains(answerer.texts, L"选择目录要生成XML文件的目录"));
}

TEST(UserInterfaceWin32Message, InformationBoxShowsTheTextUnderItsTitle) {
  const std::wstring text = L"成功生成文件在：\n\rC:\\报表\\YDCWBB_1_20247.XML";
  DialogAnswerer answerer;
  platform::PlatformUserInterface().ShowInformation(Narrow(text));
  answerer.Join();
  EXPECT_TRUE(answerer.seen);
  EXPECT_EQ(answerer.caption, L"信息");
  EXPECT_TRUE(Contains(answerer.texts, text)) << answerer.texts.size() << " static texts";
}

// The XML document model's contract is in tests/contract, compiled into this
// program as well.

}  // namespace
