#include "platform/file_system/file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system/file_system_testing.h"
#include "platform/file_system/source_file.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "test_files.h"
#include "unprivileged.h"

namespace platform {
namespace {

class FileSystemTest : public testing::Test {
 protected:
  void TearDown() override { FailNthWriteForTesting(0); }

  // The narrow path of `name` (UTF-8) in the temporary folder.
  AnsiString Path(std::string_view name) const {
    return AnsiFromUtf8(folder_ + "/" + std::string(name));
  }

  static std::string Read(const AnsiString& path) {
    std::ifstream in(Utf8FromAnsi(path.view()), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void Put(const AnsiString& path, std::string_view bytes) {
    std::ofstream(Utf8FromAnsi(path.view()), std::ios::binary) << bytes;
  }

  // The names in the temporary folder, as UTF-8.
  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  sbrep::testing::TempDir temp_{"sbrep_fs_"};
  std::string folder_ = temp_.path().string();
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
  FailNthWriteForTesting(1);
  EXPECT_EQ(SaveError(target, "new contents"),
            "无法写入文件“" + folder_ + "/报表.XML”：No space left on device");
  EXPECT_EQ(Read(target), "old");
}

TEST_F(FileSystemTest, RefusesAReadOnlyFile) {
  const AnsiString target = Path("只读.XML");
  Put(target, "kept");
  ASSERT_EQ(chmod(Utf8FromAnsi(target.view()).c_str(), 0444), 0);
  EXPECT_EQ(SaveError(target, "new"), "无法写入文件“" + folder_ + "/只读.XML”：文件是只读的");
  EXPECT_EQ(Read(target), "kept");
  EXPECT_EQ(Listing(), std::set<std::string>{"只读.XML"});
}

TEST_F(FileSystemTest, ReportsAMissingFolderAndAFolderInTheWay) {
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
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ + "/link.XML"));
  EXPECT_EQ(Read(real), "new");
  EXPECT_EQ(Listing(), (std::set<std::string>{"link.XML", "real.XML"}));
}

// The test seam's hook acts in a forked child: it kills the child at one step,
// or stops it there until the parent says go on.
SaveStep hook_step;
int hook_go_on = -1;    // read end: one byte lets the stopped save go on
int hook_stopped = -1;  // write end: one byte says the save has stopped
void KillAtStep(SaveStep step) {
  if (step == hook_step) raise(SIGKILL);
}
void StopAtStep(SaveStep step) {
  if (step != hook_step) return;
  char byte = 's';
  if (write(hook_stopped, &byte, 1) != 1 || read(hook_go_on, &byte, 1) != 1) _exit(101);
}

// A child process that runs `body` (as "nobody" when `unprivileged`) with the
// hook stopping it at `step`; Stopped() waits until it is there, GoOn() lets
// it finish and gives its exit status.
class StoppedSave {
 public:
  StoppedSave(SaveStep step, const std::function<int()>& body, bool unprivileged = false) {
    int go_on[2], stopped[2];
    if (pipe(go_on) != 0 || pipe(stopped) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      close(go_on[1]);
      close(stopped[0]);
      hook_step = step;
      hook_go_on = go_on[0];
      hook_stopped = stopped[1];
      SetSaveStepHookForTesting(StopAtStep);
      _exit(unprivileged ? RunUnprivileged(body) : body());
    }
    close(go_on[0]);
    close(stopped[1]);
    go_on_ = go_on[1];
    stopped_ = stopped[0];
  }
  ~StoppedSave() {
    if (go_on_ >= 0) close(go_on_);
    if (stopped_ >= 0) close(stopped_);
    if (child_ > 0) waitpid(child_, nullptr, 0);
  }
  StoppedSave(const StoppedSave&) = delete;
  StoppedSave& operator=(const StoppedSave&) = delete;
  bool Stopped() {
    char byte;
    return child_ > 0 && read(stopped_, &byte, 1) == 1;
  }
  int GoOn() {
    char byte = 'g';
    if (write(go_on_, &byte, 1) != 1) return -1;
    int status = 0;
    const pid_t child = std::exchange(child_, -1);
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

 private:
  pid_t child_ = -1;
  int go_on_ = -1;
  int stopped_ = -1;
};

// Whether a save of `bytes` to `path` succeeds: 0, or 1 on a file error.
int Saves(const AnsiString& path, std::string_view bytes) {
  try {
    WriteFileAtomically(path, bytes);
  } catch (const Sysutils::EFileError&) {
    return 1;
  }
  return 0;
}

// A folder the user may write into and pass through but not list: the save
// cannot open it to read, so it names every file by its full path, and it
// writes and replaces the file as in any other folder (nothing is left over).
// Run as "nobody", whom the folder's permissions stop from listing it.
TEST_F(FileSystemTest, SavesIntoAFolderThatCannotBeListed) {
  const std::string unlisted = folder_ + "/unlisted";
  ASSERT_EQ(mkdir(unlisted.c_str(), 0700), 0);
  ASSERT_EQ(chmod(unlisted.c_str(), 0733), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
  const AnsiString target = Path("unlisted/YDCWBB_1_20247.XML");
  EXPECT_EQ(RunUnprivileged([&] { return Saves(target, "first"); }), 0);
  EXPECT_EQ(RunUnprivileged([&] { return Saves(target, "second"); }), 0);
  EXPECT_EQ(Read(target), "second");
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(unlisted)) {
    names.insert(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::set<std::string>{"YDCWBB_1_20247.XML"});
}

// A left-over is a temporary file that no save holds locked, whatever process
// id its name has: a live save in another PID namespace may have any id, and
// a dead one's id may have been given to a running process.
TEST_F(FileSystemTest, ASaveRemovesOnlyTemporaryFilesNoSaveHolds) {
  // A save killed right after its temporary file got its name.
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    hook_step = SaveStep::kTemporaryNamed;
    SetSaveStepHookForTesting(KillAtStep);
    _exit(Saves(Path("killed.XML"), "killed before the rename"));
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::set<std::string> left = Listing();
  ASSERT_EQ(left.size(), 1u);
  const std::string killed_name = *left.begin();
  EXPECT_EQ(killed_name.rfind(".sbrep-" + std::to_string(killed) + "-", 0), 0u) << killed_name;

  // One that a save of another process holds, named as if its process were
  // gone, and files of the pattern that no save holds: one named for pid 1
  // (which always runs) and one for this very process.
  const std::string held = ".sbrep-999999999-0.tmp";
  Put(Path(held), "held by a running save");
  const int held_fd = open((folder_ + "/" + held).c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(held_fd, 0);
  ASSERT_EQ(flock(held_fd, LOCK_EX), 0);
  Put(Path(".sbrep-1-0.tmp"), "left");
  Put(Path(".sbrep-" + std::to_string(getpid()) + "-9.tmp"), "left");
  Put(Path(".sbrep-x-0.tmp"), "not one of ours");
  Put(Path(".sbrep-1-0.tmp.bak"), "not one of ours");
  Put(Path("notes.tmp"), "the user's");

  // A save of another process, stopped with its temporary file named.
  StoppedSave running(SaveStep::kTemporaryNamed,
                      [&] { return Saves(Path("running.XML"), "the running save's"); });
  ASSERT_TRUE(running.Stopped());
  WriteFileAtomically(Path("YDCWBB_1_20247.XML"), "new");
  close(held_fd);

  const std::set<std::string> expected = {held, ".sbrep-x-0.tmp", ".sbrep-1-0.tmp.bak", "notes.tmp",
                                          "YDCWBB_1_20247.XML"};
  const std::set<std::string> now = Listing();
  EXPECT_EQ(now.size(), expected.size() + 1) << "the running save's temporary file stays";
  for (const std::string& name : expected) EXPECT_EQ(now.count(name), 1u) << name;
  EXPECT_EQ(now.count(killed_name), 0u);
  EXPECT_EQ(running.GoOn(), 0);
  EXPECT_EQ(Read(Path("running.XML")), "the running save's");
}

// A folder that refuses new files while the file in it may be written: the
// file is written in place, its old content kept in the temporary folder
// while it changes. Run as "nobody", whom the folder's permissions stop.
class InPlaceSaveTest : public FileSystemTest {
 protected:
  static constexpr std::string_view kOld = "the old content, longer than the new";
  static constexpr std::string_view kNew = "new";

  void SetUp() override {
    FileSystemTest::SetUp();
    kept_ = folder_ + "/kept";
    output_ = folder_ + "/out";
    ASSERT_EQ(mkdir(kept_.c_str(), 0777), 0);
    ASSERT_EQ(chmod(kept_.c_str(), 0777), 0);
    ASSERT_EQ(mkdir(output_.c_str(), 0777), 0);
    target_ = output_ + "/YDCWBB_1_20247.XML";
    std::ofstream(target_, std::ios::binary) << kOld;
    ASSERT_EQ(chmod(target_.c_str(), 0666), 0);
    ASSERT_EQ(chmod(output_.c_str(), 0555), 0);
    ASSERT_EQ(chmod(folder_.c_str(), 0755), 0);
    setenv("TMPDIR", kept_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    chmod(output_.c_str(), 0700);
    FileSystemTest::TearDown();
  }
  AnsiString Target() const { return AnsiFromUtf8(target_); }
  std::string Content() const { return Read(Target()); }
  // The copies of old content in the temporary folder: name -> content.
  std::map<std::string, std::string> Kept() const {
    std::map<std::string, std::string> copies;
    for (const auto& entry : std::filesystem::directory_iterator(kept_)) {
      copies[entry.path().filename().string()] = Read(AnsiFromUtf8(entry.path().string()));
    }
    return copies;
  }
  std::set<std::string> OutputListing() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(output_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  std::string kept_, output_, target_;
};

TEST_F(InPlaceSaveTest, WritesTheFileItselfAndKeepsNothing) {
  struct stat before;
  ASSERT_EQ(stat(target_.c_str(), &before), 0);
  EXPECT_EQ(RunUnprivileged([&] { return Saves(Target(), kNew); }), 0);
  EXPECT_EQ(Content(), kNew);
  struct stat after;
  ASSERT_EQ(stat(target_.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(Kept().empty());
  // Longer than before; then a new file, which the folder refuses.
  const std::string longer(100000, 'L');
  EXPECT_EQ(RunUnprivileged([&] { return Saves(Target(), longer); }), 0);
  EXPECT_EQ(Content(), longer);
  EXPECT_EQ(RunUnprivileged([&] {
              const std::string error = SaveError(AnsiFromUtf8(output_ + "/new.XML"), "x");
              return error.find("无法创建文件") == 0 &&
                             error.find("Permission denied") != std::string::npos
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_EQ(OutputListing(), std::set<std::string>{"YDCWBB_1_20247.XML"});
  EXPECT_TRUE(Kept().empty());
}

// A save killed at any step leaves the old content in the file or in the
// copy that the README tells the user to restore it from.
TEST_F(InPlaceSaveTest, AKillAtAnyStepLeavesTheOldContentRecoverable) {
  const struct {
    SaveStep step;
    std::string file;  // the file's content after the kill
    bool copy_kept;
  } cases[] = {
      {SaveStep::kTargetLocked, std::string(kOld), false},
      {SaveStep::kOldContentKept, std::string(kOld), true},
      // Between the write and the truncation: the new text, then the old tail.
      {SaveStep::kNewContentWritten, std::string(kNew) + std::string(kOld.substr(kNew.size())),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.step));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      hook_step = c.step;
      SetSaveStepHookForTesting(KillAtStep);
      _exit(RunUnprivileged([&] { return Saves(Target(), kNew); }) == -1 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the save was not killed";
    EXPECT_EQ(Content(), c.file);
    const auto kept = Kept();
    if (c.copy_kept) {
      ASSERT_EQ(kept.size(), 1u);
      const std::string& name = kept.begin()->first;
      EXPECT_EQ(name.rfind("sbrep-", 0), 0u) << name;
      EXPECT_NE(name.find("-YDCWBB_1_20247.XML.old"), std::string::npos) << name;
      EXPECT_EQ(kept.begin()->second, kOld);
      std::filesystem::remove(kept_ + "/" + name);
    } else {
      EXPECT_TRUE(kept.empty());
    }
    std::ofstream(target_, std::ios::binary | std::ios::trunc) << kOld;
  }
  EXPECT_EQ(OutputListing(), std::set<std::string>{"YDCWBB_1_20247.XML"});
}

// A full disk, a file size limit (ulimit -f) and a temporary folder that takes
// no copy: the save fails with the reason, the process lives on, the file has
// its old content and nothing is left anywhere.
TEST_F(InPlaceSaveTest, AFailedSaveLeavesTheOldContent) {
  const std::string large(100000, 'N');
  const struct {
    const char* what;
    std::string bytes;
    int fail_write;       // FailNthWriteForTesting
    rlim_t size_limit;    // RLIMIT_FSIZE, 0: none
    bool no_copy_folder;  // TMPDIR names no folder
    const char* reason;
  } cases[] = {
      // The first write makes the copy, the second writes the file.
      {"full disk, the copy", std::string(kNew), 1, 0, false,
       "无法保留文件的原内容“%”：No space left on device"},
      {"full disk, the file", std::string(kNew), 2, 0, false,
       "无法写入文件“%”：No space left on device"},
      {"full disk, the longer file", large, 2, 0, false,
       "无法写入文件“%”：No space left on device"},
      {"size limit", large, 0, 20000, false, "无法写入文件“%”：File too large"},
      {"no copy", std::string(kNew), 0, 0, true,
       "无法保留文件的原内容“%”：No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string reason = c.reason;
    reason.replace(reason.find('%'), 1, target_);
    EXPECT_EQ(RunUnprivileged([&] {
                if (c.no_copy_folder) setenv("TMPDIR", (kept_ + "/none").c_str(), 1);
                if (c.size_limit) {
                  const struct rlimit limit = {c.size_limit, c.size_limit};
                  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
                }
                FailNthWriteForTesting(c.fail_write);
                return SaveError(Target(), c.bytes) == reason ? 0 : 1;
              }),
              0);
    EXPECT_EQ(Content(), kOld);
    EXPECT_TRUE(Kept().empty());
  }
  EXPECT_EQ(OutputListing(), std::set<std::string>{"YDCWBB_1_20247.XML"});
}

// Saves of one file wait for each other: while one holds the file, no other
// gets its lock, and a save started meanwhile writes after it.
TEST_F(InPlaceSaveTest, ConcurrentSavesOfOneFileTakeTurns) {
  StoppedSave first(
      SaveStep::kTargetLocked, [&] { return Saves(Target(), "first"); }, true);
  ASSERT_TRUE(first.Stopped());
  const int probe = open(target_.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  EXPECT_NE(flock(probe, LOCK_EX | LOCK_NB), 0) << "the file is not locked while it is saved";
  close(probe);
  const pid_t second = fork();
  ASSERT_GE(second, 0);
  if (second == 0) _exit(RunUnprivileged([&] { return Saves(Target(), "the second save"); }));
  EXPECT_EQ(first.GoOn(), 0);
  int status = 0;
  ASSERT_EQ(waitpid(second, &status, 0), second);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Content(), "the second save");

  // Eight processes saving the file over and over: it always ends as one
  // complete output.
  std::vector<std::string> outputs;
  for (int i = 0; i < 8; ++i) outputs.push_back(std::string(20000 + 7000 * i, 'a' + i));
  std::vector<pid_t> savers;
  for (const std::string& output : outputs) {
    const pid_t saver = fork();
    ASSERT_GE(saver, 0);
    if (saver == 0) {
      _exit(RunUnprivileged([&] {
        for (int round = 0; round < 20; ++round) {
          if (Saves(Target(), output) != 0) return 1;
        }
        return 0;
      }));
    }
    savers.push_back(saver);
  }
  for (const pid_t saver : savers) {
    ASSERT_EQ(waitpid(saver, &status, 0), saver);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  EXPECT_NE(std::find(outputs.begin(), outputs.end(), Content()), outputs.end())
      << Content().size() << " bytes";
  EXPECT_TRUE(Kept().empty());
}

// A source is looked at through an open that never waits: a FIFO without a
// writer, a device or a link to one is no source file. A regular file that may
// not be opened is one, and its read gives the system's reason.
TEST_F(FileSystemTest, ASourceFileIsOpenedWithoutWaitingAndOnlyWhenRegular) {
  ASSERT_EQ(mkfifo((folder_ + "/pipe.xml").c_str(), 0666), 0);
  std::filesystem::create_symlink("/dev/zero", folder_ + "/to_zero.xml");
  for (const std::string& path : {folder_ + "/pipe.xml", folder_ + "/to_zero.xml",
                                 std::string("/dev/null")}) {
    EXPECT_EQ(SourceFile(AnsiFromUtf8(path)).kind(), SourceFile::Kind::kNotAFile) << path;
  }

  const AnsiString closed = Path("closed.xml");
  Put(closed, "<a/>");
  ASSERT_EQ(chmod(Utf8FromAnsi(closed.view()).c_str(), 0), 0);
  EXPECT_EQ(RunUnprivileged([&] {
              SourceFile source(closed);
              if (source.kind() != SourceFile::Kind::kUnreadable) return 1;
              try {
                source.Read(100);
              } catch (const Sysutils::EXmlError& error) {
                return Utf8FromAnsi(error.Message().view()) ==
                               "无法读取源文件“" + Utf8FromAnsi(closed.view()) +
                                   "”：Permission denied"
                           ? 0
                           : 3;
              }
              return 2;
            }),
            0);
}

// What happens to the path between the check and the read does not reach the
// read: the file opened is read, as it is by then (cut short, or grown).
TEST_F(FileSystemTest, ASourceFileIsReadAsItIsWhenRead) {
  const AnsiString path = Path("source.xml");
  const std::string name = Utf8FromAnsi(path.view());
  Put(path, "<first/>");
  SourceFile replaced(path);
  Put(Path("other.xml"), "<other/>");
  std::filesystem::rename(folder_ + "/other.xml", name);
  EXPECT_EQ(replaced.Read(100).bytes, "<first/>");

  SourceFile removed(path);
  std::filesystem::remove(name);
  std::filesystem::create_directory(name);
  EXPECT_EQ(removed.Read(100).bytes, "<other/>");
  std::filesystem::remove(name);

  Put(path, "<a>0123456789</a>");
  SourceFile cut(path);
  std::filesystem::resize_file(name, 3);
  EXPECT_EQ(cut.Read(100).bytes, "<a>");

  SourceFile grown(path);
  std::ofstream(name, std::ios::binary | std::ios::app) << "0123456789";
  EXPECT_EQ(grown.Read(100).bytes, "<a>0123456789");
  // Grown past the limit after its size was taken: the limit and one byte.
  SourceFile past(path);
  std::ofstream(name, std::ios::binary | std::ios::app) << "0123456789";
  const SourceFileBytes over = past.Read(15);
  EXPECT_EQ(over.size, 13u);
  EXPECT_EQ(over.bytes, "<a>0123456789012");
}

// What is not a regular file is refused before anything is opened for reading
// or writing: a pipe would block the save, a device would be read or replaced.
TEST_F(FileSystemTest, RefusesWhatIsNoRegularFile) {
  ASSERT_EQ(mkfifo((folder_ + "/pipe.XML").c_str(), 0666), 0);
  std::filesystem::create_symlink(folder_ + "/pipe.XML", folder_ + "/to_pipe.XML");
  std::filesystem::create_symlink("/dev/zero", folder_ + "/to_zero.XML");
  std::filesystem::create_directory(folder_ + "/dir");
  std::filesystem::create_symlink(folder_ + "/dir", folder_ + "/to_dir.XML");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {folder_ + "/pipe.XML", "不是普通文件"},    {folder_ + "/to_pipe.XML", "不是普通文件"},
      {folder_ + "/to_zero.XML", "不是普通文件"}, {"/dev/null", "不是普通文件"},
      {folder_ + "/dir", "Is a directory"},       {folder_ + "/to_dir.XML", "Is a directory"},
  };
  const auto listing = Listing();
  for (const auto& c : cases) {
    EXPECT_EQ(SaveError(AnsiFromUtf8(c.path), "new"), "无法写入文件“" + c.path + "”：" + c.reason);
  }
  EXPECT_EQ(Listing(), listing);
  // The same in a folder that refuses new files, where the save would write
  // in place.
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged([&] {
              return SaveError(Path("pipe.XML"), "new") ==
                             "无法写入文件“" + folder_ + "/pipe.XML”：不是普通文件"
                         ? 0
                         : 1;
            }),
            0);
  chmod(folder_.c_str(), 0700);
  EXPECT_EQ(Listing(), listing);
}

// A file larger than the process may write fails the save instead of ending
// the process with SIGXFSZ.
TEST_F(FileSystemTest, AFileOverTheSizeLimitIsRefused) {
  const AnsiString target = Path("YDCWBB_1_20247.XML");
  Put(target, "old");
  EXPECT_EQ(RunUnprivileged([&] {
              const struct rlimit limit = {20000, 20000};
              if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
              return SaveError(target, std::string(100000, 'n')) ==
                             "无法写入文件“" + folder_ + "/YDCWBB_1_20247.XML”：File too large"
                         ? 0
                         : 1;
            }),
            0);
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(Listing(), std::set<std::string>{"YDCWBB_1_20247.XML"});
}

// A folder a user names comes out as the folder dialog would give it.
TEST(ChosenFolderTest, IsAbsoluteWithoutTrailingSeparators) {
  const std::string cwd = std::filesystem::current_path().string();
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
