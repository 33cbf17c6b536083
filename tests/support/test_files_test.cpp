#include "test_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "unprivileged.h"

namespace sbrep::testing {
namespace {

namespace fs = std::filesystem;

// What a test may leave behind: folders it took every permission from, a
// read-only file. Run as a user whom permissions stop.
TEST(TempDir, RemovesWhatATestLockedUp) {
  const int status = platform::RunUnprivileged([] {
    fs::path removed;
    {
      const TempDir dir;
      removed = dir.path();
      fs::create_directories(dir.path() / "open" / "shut");
      dir.Write("open/shut/file", "bytes");
      fs::permissions(dir.path() / "open" / "shut" / "file", fs::perms::owner_read);
      fs::permissions(dir.path() / "open" / "shut", fs::perms::none);
      fs::permissions(dir.path() / "open", fs::perms::owner_read);
      fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    std::error_code error;
    return fs::exists(removed, error) || error ? 1 : 0;
  });
  EXPECT_EQ(status, 0);
}

// Links inside the folder go, what they point to stays as it was.
TEST(TempDir, LeavesWhatItsLinksPointTo) {
  const TempDir outside("sbrep-outside-");
  const fs::path file = outside.Write("file", "bytes");
  fs::permissions(file, fs::perms::owner_read);
  {
    const TempDir dir;
    fs::create_symlink(file, dir.path() / "file link");
    fs::create_directory_symlink(outside.path(), dir.path() / "folder link");
  }
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read);
  EXPECT_EQ(ReadBytes(file), "bytes");
  EXPECT_EQ(fs::status(outside.path()).permissions() & fs::perms::owner_all, fs::perms::owner_all);
}

}  // namespace
}  // namespace sbrep::testing
