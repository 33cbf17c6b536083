// The Windows save: a killed save's temporary file is removed by the next save
// unless a save still holds it open; a folder that refuses new files gets its
// existing file written in place, one save at a time, with the old content
// kept until the new is whole; a device is refused.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/file_system/file_system.h"
#include "platform/file_system/file_system_testing.h"
#include "platform/file_system/source_file.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "test_files.h"

namespace platform {
namespace {

using sbrep::testing::TempDir;

std::set<std::wstring> Listing(const std::filesystem::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

AnsiString Narrow(const std::filesystem::path& path) {
  const std::wstring wide = path.wstring();
  return AnsiFromWide(std::u16string(wide.begin(), wide.end()));
}

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The hook of the test seam, acting on one thread's save only.
struct HookPlan {
  DWORD thread = 0;
  SaveStep step{};
  HANDLE stopped = nullptr;  // set when the save is there
  HANDLE go_on = nullptr;    // waited for there
  bool abandon = false;      // throw there, as a kill would end the save
  std::function<void()> act;
} plan;

void Hook(SaveStep step) {
  if (GetCurrentThreadId() != plan.thread || step != plan.step) return;
  if (plan.act) plan.act();
  if (plan.stopped) SetEvent(plan.stopped);
  if (plan.go_on) WaitForSingleObject(plan.go_on, INFINITE);
  if (plan.abandon) throw std::runtime_error("killed");
}

class WindowsSave : public testing::Test {
 protected:
  void TearDown() override {
    SetSaveStepHookForTesting(nullptr);
    FailNthWriteForTesting(0);
    plan = HookPlan();
  }
};

// A left-over is a temporary file that no save holds open, whatever process
// id its name has.
TEST_F(WindowsSave, RemovesOnlyTemporaryFilesNoSaveHolds) {
  const TempDir scratch("sbrep_save_");
  const std::filesystem::path& folder = scratch.path();
  // Held open, unshared, as a save holds its own; named for a process that
  // cannot exist (ids are multiples of four well below it).
  const std::wstring held = L"~sbrep4294967292_5_1.tmp";
  HANDLE holder = CreateFileW((folder / held).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  // Nobody holds these, though one is named for this very process.
  const std::wstring own = L"~sbrep" + std::to_wstring(GetCurrentProcessId()) + L"_5_1.tmp";
  for (const std::wstring& name :
       {own, std::wstring(L"~sbrep8_1_1.tmp"), std::wstring(L"~sbrepX_1.tmp")}) {
    std::ofstream(folder / name) << "left";
  }

  // A save on another thread, stopped with its temporary file complete.
  plan.step = SaveStep::kTemporaryNamed;
  plan.stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  plan.go_on = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetSaveStepHookForTesting(Hook);
  bool running_saved = false;
  std::thread running([&] {
    plan.thread = GetCurrentThreadId();
    try {
      WriteFileAtomically(Narrow(folder / L"running.XML"), "the running save's");
      running_saved = true;
    } catch (const Sysutils::EFileError&) {
    }
  });
  WaitForSingleObject(plan.stopped, INFINITE);
  const std::set<std::wstring> before = Listing(folder);
  EXPECT_EQ(before.size(), 4u + 1u) << "the running save's temporary file";

  WriteFileAtomically(Narrow(folder / L"YDCWBB_1_20247.XML"), "new");
  std::set<std::wstring> after = Listing(folder);
  CloseHandle(holder);
  SetEvent(plan.go_on);
  running.join();
  EXPECT_EQ(after.count(held), 1u);
  EXPECT_EQ(after.count(L"~sbrepX_1.tmp"), 1u);
  EXPECT_EQ(after.count(own), 0u);
  EXPECT_EQ(after.count(L"~sbrep8_1_1.tmp"), 0u);
  EXPECT_EQ(after.size(), 4u) << "the running save's temporary file stays";
  EXPECT_EQ(Read(folder / L"YDCWBB_1_20247.XML"), "new");
  EXPECT_TRUE(running_saved);
  EXPECT_EQ(Read(folder / L"running.XML"), "the running save's");
  CloseHandle(plan.stopped);
  CloseHandle(plan.go_on);
}

TEST_F(WindowsSave, RefusesADevice) {
  const TempDir scratch("sbrep_device_");
  const AnsiString device = Narrow(scratch.path() / L"NUL");
  EXPECT_EQ(SaveError(device, "new"),
            "无法写入文件“" + Utf8FromAnsi(device.view()) + "”：不是普通文件");
  EXPECT_TRUE(Listing(scratch.path()).empty());
}

// The source is held from its check to its read: other programs go on
// reading it, none writes it meanwhile. A file another program holds for
// writing is there but cannot be read, and its read says why; a device is no
// source file.
TEST(WindowsSourceFile, SharesReadingOnlyAndDefersWhatTheOpenFound) {
  const TempDir scratch("sbrep_source_");
  const std::filesystem::path file = scratch.path() / L"来源.xml";
  std::ofstream(file, std::ios::binary) << "<a/>";
  {
    SourceFile source(Narrow(file));
    ASSERT_EQ(source.kind(), SourceFile::Kind::kRegularFile);
    HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    HANDLE writer = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    EXPECT_EQ(source.Read(100).bytes, "<a/>");
  }

  HANDLE holder =
      CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  SourceFile held(Narrow(file));
  CloseHandle(holder);
  EXPECT_EQ(held.kind(), SourceFile::Kind::kUnreadable);
  try {
    held.Read(100);
    ADD_FAILURE() << "read a file that could not be opened";
  } catch (const Sysutils::EXmlError& error) {
    EXPECT_EQ(error.Arguments().at(1).str(), std::to_string(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Utf8FromAnsi(error.Message().view())
                  .rfind("无法读取源文件“" + Utf8FromAnsi(Narrow(file).view()) + "”：", 0),
              0u)
        << Utf8FromAnsi(error.Message().view());
  }

  EXPECT_EQ(SourceFile(Narrow(scratch.path() / L"NUL")).kind(), SourceFile::Kind::kNotAFile);
}

// run.sh makes the folder immutable on the Linux side (SBREP_REFUSING_FOLDER),
// with one file in it; the copies of old content go to a folder of the test's.
class InPlaceSave : public WindowsSave {
 protected:
  static constexpr std::string_view kOld = "the old content, longer than the new";

  void SetUp() override {
    const char* folder = std::getenv("SBREP_REFUSING_FOLDER");
    if (!folder || !*folder) GTEST_SKIP() << "no folder that refuses new files (chattr +i)";
    folder_ = folder;
    target_ = folder_ / L"YDCWBB_1_20247.XML";
    Restore();
    wchar_t temp[MAX_PATH];
    GetEnvironmentVariableW(L"TMP", temp, MAX_PATH);
    saved_tmp_ = temp;
    kept_ = std::make_unique<TempDir>("sbrep_kept_");
    SetEnvironmentVariableW(L"TMP", (kept_->path().wstring() + L"\\").c_str());
  }
  void TearDown() override {
    if (kept_) SetEnvironmentVariableW(L"TMP", saved_tmp_.c_str());
    kept_.reset();
    WindowsSave::TearDown();
  }
  // Puts the old content back: written in place, since the folder takes no new file.
  void Restore() const { std::ofstream(target_, std::ios::binary | std::ios::trunc) << kOld; }
  std::map<std::wstring, std::string> Kept() const {
    std::map<std::wstring, std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(kept_->path())) {
      copies[entry.path().filename().wstring()] = Read(entry.path());
    }
    return copies;
  }

  std::filesystem::path folder_, target_;
  std::wstring saved_tmp_;
  std::unique_ptr<TempDir> kept_;
};

TEST_F(InPlaceSave, WritesTheExistingFileAndKeepsNothing) {
  WriteFileAtomically(Narrow(target_), "new");
  EXPECT_EQ(Read(target_), "new");
  const std::string longer(100000, 'L');
  WriteFileAtomically(Narrow(target_), longer);
  EXPECT_EQ(Read(target_), longer);
  EXPECT_THROW(WriteFileAtomically(Narrow(folder_ / L"new.XML"), "x"), Sysutils::EFileError);
  EXPECT_EQ(Listing(folder_), std::set<std::wstring>{L"YDCWBB_1_20247.XML"});
  EXPECT_TRUE(Kept().empty());
}

// A save ended at any step (as a kill would: nothing restored) leaves the old
// content in the file or in the copy.
TEST_F(InPlaceSave, ASaveEndedAtAnyStepLeavesTheOldContentRecoverable) {
  const struct {
    SaveStep step;
    std::string file;
    bool copy_kept;
  } cases[] = {
      {SaveStep::kTargetLocked, std::string(kOld), false},
      {SaveStep::kOldContentKept, std::string(kOld), true},
      {SaveStep::kNewContentWritten, "new" + std::string(kOld.substr(3)), true},
  };
  SetSaveStepHookForTesting(Hook);
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    plan = HookPlan();
    plan.thread = GetCurrentThreadId();
    plan.step = c.step;
    plan.abandon = true;
    EXPECT_THROW(WriteFileAtomically(Narrow(target_), "new"), std::runtime_error);
    EXPECT_EQ(Read(target_), c.file);
    const auto kept = Kept();
    if (c.copy_kept) {
      ASSERT_EQ(kept.size(), 1u);
      EXPECT_EQ(kept.begin()->first.rfind(L"sbrep-", 0), 0u);
      EXPECT_NE(kept.begin()->first.find(L"-YDCWBB_1_20247.XML.old"), std::wstring::npos);
      EXPECT_EQ(kept.begin()->second, kOld);
      std::filesystem::remove(kept_->path() / kept.begin()->first);
    } else {
      EXPECT_TRUE(kept.empty());
    }
    Restore();
  }
  EXPECT_EQ(Listing(folder_), std::set<std::wstring>{L"YDCWBB_1_20247.XML"});
}

// A full disk while the copy is made, and while the file is written: the
// reason, the old content, nothing kept.
TEST_F(InPlaceSave, AFullDiskLeavesTheOldContent) {
  const struct {
    int fail_write;
    std::string bytes;
    const char* reason_start;
  } cases[] = {
      {1, "new", "无法保留文件的原内容“"},
      {2, "new", "无法写入文件“"},
      {2, std::string(100000, 'N'), "无法写入文件“"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fail_write);
    FailNthWriteForTesting(c.fail_write);
    const std::string message = SaveError(Narrow(target_), c.bytes);
    EXPECT_EQ(message.rfind(c.reason_start, 0), 0u) << message;
    EXPECT_EQ(Read(target_), kOld);
    EXPECT_TRUE(Kept().empty());
  }
}

// While one save holds the file, no other handle gets its lock, and a save
// started meanwhile writes after it.
TEST_F(InPlaceSave, ConcurrentSavesOfOneFileTakeTurns) {
  bool locked_out = false;
  bool second_saved = false;
  std::thread second;
  plan.thread = GetCurrentThreadId();
  plan.step = SaveStep::kTargetLocked;
  plan.act = [&] {
    HANDLE other = CreateFileW(target_.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED byte{};
    byte.Offset = 0xFFFFFFFE;
    byte.OffsetHigh = 0x7FFFFFFF;
    locked_out =
        other != INVALID_HANDLE_VALUE &&
        !LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &byte);
    if (other != INVALID_HANDLE_VALUE) CloseHandle(other);
    second = std::thread([&] {
      try {
        WriteFileAtomically(Narrow(target_), "the second save");
        second_saved = true;
      } catch (const Sysutils::EFileError&) {
      }
    });
  };
  SetSaveStepHookForTesting(Hook);
  WriteFileAtomically(Narrow(target_), "first");
  second.join();
  EXPECT_TRUE(locked_out) << "the file is not locked while it is saved";
  EXPECT_TRUE(second_saved);
  EXPECT_EQ(Read(target_), "the second save");
  EXPECT_TRUE(Kept().empty());
}

}  // namespace
}  // namespace platform
