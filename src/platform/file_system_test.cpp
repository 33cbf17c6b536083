/*
 * Checks saving, looking up and sizing files against a real folder on the disk, and how a chosen
 * folder's path is normalised. Each fixture test works in a fresh temporary folder that is deleted
 * afterwards. Files are set up and read back with plain streams, so the code under test is judged
 * by what it really left on the disk. Many tests compare the whole folder listing, so a stray
 * temporary file fails them.
 */
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "sbrep/sysutils.h"
#include "unprivileged.h"

namespace platform {
namespace {

class FileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char pattern[] = "/tmp/sbrep_fs_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override {
    // The counter is shared by the whole process: if left armed, it would fail a save in a later
    // test.
    FailNthWriteForTesting(0);
    std::filesystem::remove_all(folder_);
  }

  // The narrow path of `name` (UTF-8) in the temporary folder.
  AnsiString Path(std::string_view name) const {
    return AnsiFromUtf8(folder_ + "/" + std::string(name));
  }

  // A file that cannot be opened reads as empty, just like an empty one.
  static std::string Read(const AnsiString& path) {
    std::ifstream in(Utf8FromAnsi(path.view()), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Bypasses the save under test, so it neither uses up an armed write failure nor makes temporary
  // files.
  static void Put(const AnsiString& path, std::string_view bytes) {
    std::ofstream(Utf8FromAnsi(path.view()), std::ios::binary) << bytes;
  }

  // The names in the temporary folder, as UTF-8.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    // The iterator skips only "." and "..", so hidden names such as ".sbrep-..." are listed too.
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  // The message of the file error that saving `bytes` to `path` raises, as UTF-8.
  static std::string SaveError(const AnsiString& path, std::string_view bytes) {
    try {
      WriteFileAtomically(path, bytes);
    } catch (const Sysutils::EFileError& e) {
      return Utf8FromAnsi(e.Message().view());
    }
    // A save that succeeds fails the test here, and the empty result then matches no expected
    // message.
    ADD_FAILURE() << "saved: " << Utf8FromAnsi(path.view());
    return {};
  }

  std::string folder_;
};

// What both backends do with files is the file system's contract tests; here
// what only the POSIX one has.
TEST_F(FileSystemTest, ANarrowPathNamesTheFileByItsUtf8Name) {
  const AnsiString file = Path("资产负债表.XML");
  Put(file, "12345");
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(Listing(), std::set<std::string>{"资产负债表.XML"});
  EXPECT_EQ(kPathDelimiter, '/');
}

TEST_F(FileSystemTest, ANarrowPathThatIsNoTextNamesNoFile) {
  // 0xFF starts no GB18030 character and would turn into U+FFFD on the way to UTF-8. This file has
  // exactly that name, so a save that let the replacement through would overwrite it.
  Put(AnsiFromUtf8(folder_ + "/x\uFFFD.XML"), "kept");
  const AnsiString invalid = AnsiString(folder_ + "/x\xFF.XML");
  EXPECT_FALSE(FileExists(invalid));
  EXPECT_FALSE(FileSize(invalid));
  EXPECT_THROW(WriteFileAtomically(invalid, "new"), Sysutils::EFileError);
  EXPECT_EQ(Read(AnsiFromUtf8(folder_ + "/x\uFFFD.XML")), "kept");
  EXPECT_EQ(Listing(), std::set<std::string>{"x\uFFFD.XML"});
}

TEST_F(FileSystemTest, AReplacedFileKeepsItsPermissions) {
  const AnsiString target = Path("YDCWBB_1_20247.XML");
  WriteFileAtomically(target, "first version");
  // With the common umask 022 a new file gets 0644, so 0640 survives the second save only if it is
  // copied from the old file.
  ASSERT_EQ(chmod(Utf8FromAnsi(target.view()).c_str(), 0640), 0);
  WriteFileAtomically(target, "second");
  EXPECT_EQ(Read(target), "second");
  EXPECT_EQ(Listing(), std::set<std::string>{"YDCWBB_1_20247.XML"});  // no temporary left
  struct stat info;
  ASSERT_EQ(stat(Utf8FromAnsi(target.view()).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

TEST_F(FileSystemTest, AFailedWriteSaysWhatTheSystemSaid) {
  const AnsiString target = Path("报表.XML");
  Put(target, "old");
  // 1 fails the very next write with ENOSPC, before the rename, so the target is still untouched.
  FailNthWriteForTesting(1);
  EXPECT_EQ(SaveError(target, "new contents"),
            "无法写入文件“" + folder_ + "/报表.XML”：No space left on device");
  EXPECT_EQ(Read(target), "old");
}

TEST_F(FileSystemTest, RefusesAReadOnlyFile) {
  const AnsiString target = Path("只读.XML");
  Put(target, "kept");
  // The save looks at the mode bits (0444 & 0222 is 0), so it refuses even when the test runs as
  // root.
  ASSERT_EQ(chmod(Utf8FromAnsi(target.view()).c_str(), 0444), 0);
  EXPECT_EQ(SaveError(target, "new"), "无法写入文件“" + folder_ + "/只读.XML”：文件是只读的");
  EXPECT_EQ(Read(target), "kept");
  EXPECT_EQ(Listing(), std::set<std::string>{"只读.XML"});
}

TEST_F(FileSystemTest, ReportsAMissingFolderAndAFolderInTheWay) {
  // A missing folder shows up only when the new file is created, a folder in the way already when
  // the target is examined; hence the two different messages.
  EXPECT_EQ(SaveError(Path("没有/x.XML"), "x"),
            "无法创建文件“" + folder_ + "/没有/x.XML”：No such file or directory");
  std::filesystem::create_directory(folder_ + "/dir");
  EXPECT_EQ(SaveError(Path("dir"), "x"), "无法写入文件“" + folder_ + "/dir”：Is a directory");
  EXPECT_EQ(Listing(), std::set<std::string>{"dir"});
}

TEST_F(FileSystemTest, SaveThroughALinkReplacesTheLinkedFile) {
  const AnsiString real = Path("real.XML");
  Put(real, "old");
  std::filesystem::create_symlink(folder_ + "/real.XML", folder_ + "/link.XML");
  WriteFileAtomically(Path("link.XML"), "new");
  // is_symlink looks at the link itself; a rename over the unresolved path would have left a
  // regular file here.
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/link.XML"));
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(Listing(), (std::set<std::string>{"link.XML", "real.XML"}));
}

TEST_F(FileSystemTest, ASaveRemovesWhatKilledSavesLeftAndNothingElse) {
  // A process that has ended: its temporary files can only be left-overs.
  const pid_t dead = fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) _exit(0);
  // Until it is waited for, an ended child still has its process id and kill(pid, 0) succeeds, so
  // the save would take it for running.
  ASSERT_EQ(waitpid(dead, nullptr, 0), dead);
  const std::string dead_name = ".sbrep-" + std::to_string(dead) + "-7.tmp";
  Put(Path(dead_name), "left by a killed save");
  Put(Path(".sbrep-1-0.tmp"), "a save still running");  // pid 1 always runs
  Put(Path(".sbrep-x-0.tmp"), "not one of ours");
  Put(Path("notes.tmp"), "the user's");

  WriteFileAtomically(Path("YDCWBB_1_20247.XML"), "new");
  EXPECT_EQ(Listing(), (std::set<std::string>{".sbrep-1-0.tmp", ".sbrep-x-0.tmp", "notes.tmp",
                                              "YDCWBB_1_20247.XML"}));
}

// A folder that refuses new files while the file in it may be written: the
// file is written in place; a new file there still fails and leaves nothing.
TEST_F(FileSystemTest, AFolderThatRefusesNewFilesGetsTheExistingFileWrittenInPlace) {
  const std::string target = folder_ + "/YDCWBB_1_20247.XML";
  // These 36 bytes shrink to 3, so the read below also shows that the file is cut to its new
  // length.
  Put(Path("YDCWBB_1_20247.XML"), "the old content, longer than the new");
  ASSERT_EQ(chmod(target.c_str(), 0666), 0);
  // 0555 forbids new entries but lets other users enter, which mkdtemp's 0700 does not. Root
  // ignores these bits, so the saves run unprivileged.
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  struct stat before;
  ASSERT_EQ(stat(target.c_str(), &before), 0);

  EXPECT_EQ(RunUnprivileged([&] {
              try {
                WriteFileAtomically(AnsiFromUtf8(target), "new");
              } catch (const Sysutils::EFileError&) {
                return 1;
              }
              return 0;
            }),
            0);
  EXPECT_EQ(Read(AnsiFromUtf8(target)), "new");
  struct stat after;
  ASSERT_EQ(stat(target.c_str(), &after), 0);
  // The same inode proves writing in place; a rename would have brought in another one.
  EXPECT_EQ(after.st_ino, before.st_ino);

  EXPECT_EQ(RunUnprivileged([&] {
              // No file exists to fall back on here, so the refusal to create one must be
              // reported.
              const std::string error = SaveError(Path("new.XML"), "x");
              return error.find("无法创建文件") == 0 &&
                             error.find("Permission denied") != std::string::npos
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_EQ(Listing(), std::set<std::string>{"YDCWBB_1_20247.XML"});
  // Without write permission on the folder, TearDown could not delete its contents unless run as
  // root.
  chmod(folder_.c_str(), 0700);
}

// A folder a user names comes out as the folder dialog would give it.
TEST(ChosenFolderTest, IsAbsoluteWithoutTrailingSeparators) {
  const std::string cwd = std::filesystem::current_path().string();
  // A root keeps its one separator, a relative name is put under the current folder, a backslash
  // is an ordinary character, and an empty name stays empty.
  const struct {
    const char* given;
    std::string chosen;
  } cases[] = {
      {"/tmp/out//", "/tmp/out"}, {"/", "/"},       {"//", "/"},
      {"出口/", cwd + "/出口"},   {"/a\\", "/a\\"}, {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromAnsi(ChosenFolder(AnsiFromUtf8(c.given)).view()), c.chosen) << c.given;
  }
}

}  // namespace
}  // namespace platform
