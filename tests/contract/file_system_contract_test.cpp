// The file system's contract, held by both backends (POSIX natively, Win32
// under Wine). Read-only files, links and permissions differ by platform and
// are tested beside each backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "contract_support.h"
#include "platform/file_system/file_system.h"
#include "platform/file_system/file_system_testing.h"
#include "platform/file_system/source_file.h"
#include "sbrep/sysutils.h"

namespace contract {
namespace {

using platform::FailNthWriteForTesting;
using platform::FileExists;
using platform::FileSize;
using platform::SaveError;
using platform::SourceFile;
using platform::WriteFileAtomically;

// Tests judge a save by the folder afterwards: Read gives the bytes, Listing shows a leftover or a
// lost file.
class FileSystemContract : public ScratchFolder {
 protected:
  void TearDown() override {
    // A count still armed when a test ends would otherwise fail a write in a later test.
    FailNthWriteForTesting(0);
    ScratchFolder::TearDown();
  }

  // Opened as binary, so that CR LF and NUL bytes come back as written. A file that does not open
  // reads as "", so where emptiness matters Listing() has to show that the file is there.
  std::string Read(std::string_view name) const {
    std::ifstream in(folder_ / PathOf(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The folder's entries, sorted, as UTF-8.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::u8string name = entry.path().filename().u8string();
      names.emplace_back(name.begin(), name.end());
    }
    // The directory iterator gives no set order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(FileSystemContract, FileExistsOnlyForFiles) {
  const AnsiString file = Write("12345", "资产负债表.XML");
  fs::create_directory(folder_ / PathOf("子目录"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_EQ(FileSize(file), 5u);
  EXPECT_FALSE(FileExists(PathIn("子目录")));
  EXPECT_FALSE(FileExists(PathIn("没有.xml")));
  // nullopt keeps a missing file apart from an empty one, whose size is 0.
  EXPECT_EQ(FileSize(PathIn("没有.xml")), std::nullopt);
  EXPECT_FALSE(FileExists(""));
  EXPECT_EQ(FileSize(""), std::nullopt);
}

TEST_F(FileSystemContract, SaveCreatesAndReplacesWithExactBytes) {
  const AnsiString target = PathIn("YDCWBB_1_20247.XML");
  constexpr char kFirst[] = "<?xml?>\r\n\xE6\x9C\x88\0end, longer than the second";
  // sizeof counts the literal's closing zero, hence the minus 1. Without a length the string would
  // end at the inner NUL, right after 月.
  const std::string first(kFirst, sizeof kFirst - 1);  // the NUL inside included
  WriteFileAtomically(target, first);
  EXPECT_EQ(Read("YDCWBB_1_20247.XML"), first);
  const std::string large(3 * 1024 * 1024 + 7, 'x');  // more than one write
  WriteFileAtomically(target, large);
  EXPECT_EQ(Read("YDCWBB_1_20247.XML"), large);
  WriteFileAtomically(target, "");
  // Read gives "" for a missing file too; the listing below proves that the empty file exists.
  EXPECT_EQ(Read("YDCWBB_1_20247.XML"), "");
  EXPECT_EQ(Listing(), std::vector<std::string>{"YDCWBB_1_20247.XML"});  // no temporary left
}

TEST_F(FileSystemContract, AFailedSaveLeavesTheOldFileAndNothingElse) {
  const AnsiString target = Write("old", "报表.XML");
  FailNthWriteForTesting(1);
  // The very first write fails, so none of the 3 MiB may reach the target.
  const std::string message = SaveError(target, std::string(3 * 1024 * 1024, 'n'));
  const std::string prefix = "无法写入文件“" + Utf8(target) + "”：";
  EXPECT_EQ(message.substr(0, prefix.size()), prefix) << message;
  EXPECT_GT(message.size(), prefix.size()) << "the system's reason follows";
  // Comparing inside EXPECT_TRUE keeps a failure from printing up to 3 MiB of text.
  EXPECT_TRUE(Read("报表.XML") == "old");
  EXPECT_EQ(Listing(), std::vector<std::string>{"报表.XML"});
  // A failed save of a new file leaves nothing at all.
  FailNthWriteForTesting(1);
  SaveError(PathIn("new.XML"), "x");
  EXPECT_EQ(Listing(), std::vector<std::string>{"报表.XML"});
}

TEST_F(FileSystemContract, WriteSeamCountsWritesFromNowOn) {
  // Counted through: a.XML takes write 1 and succeeds, b.XML takes write 2 and fails, c.XML comes
  // after the count and succeeds.
  FailNthWriteForTesting(2);
  WriteFileAtomically(PathIn("a.XML"), "one write");
  SaveError(PathIn("b.XML"), "the second write fails");
  WriteFileAtomically(PathIn("c.XML"), "the seam is used up");
  EXPECT_EQ(Listing(), (std::vector<std::string>{"a.XML", "c.XML"}));
}

TEST_F(FileSystemContract, SaveIntoAMissingFolderFailsNamingThePath) {
  const AnsiString path = PathIn("没有这个目录/x.XML");
  const std::string message = SaveError(path, "x");
  EXPECT_NE(message.find("x.XML"), std::string::npos) << message;
  // The save does not create the missing folder either.
  EXPECT_EQ(Listing(), std::vector<std::string>{});
}

TEST_F(FileSystemContract, ASourceFileIsOpenedOnlyWhenItIsARegularFile) {
  fs::create_directory(folder_ / PathOf("子目录"));
  const struct {
    AnsiString path;
    SourceFile::Kind kind;
  } cases[] = {
      {Write("<a/>", "来源.xml"), SourceFile::Kind::kRegularFile},
      {PathIn("子目录"), SourceFile::Kind::kNotAFile},
      {PathIn("没有.xml"), SourceFile::Kind::kNotAFile},
      {PathIn("没有这个目录/x.xml"), SourceFile::Kind::kNotAFile},
      {AnsiString(), SourceFile::Kind::kNotAFile},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SourceFile(c.path).kind(), c.kind) << Utf8(c.path);
  }
}

// The read is made on the file the open found, however long after, and sees
// what the file holds by then; other programs may read it meanwhile.
TEST_F(FileSystemContract, ASourceFileIsReadWhereItWasOpened) {
  const AnsiString path = Write("<a>一</a>");
  SourceFile source(path);
  ASSERT_EQ(source.kind(), SourceFile::Kind::kRegularFile);
  EXPECT_EQ(Read("来源.xml"), "<a>一</a>");

  SourceFile moved = std::move(source);
  const platform::SourceFileBytes read = moved.Read(100);
  EXPECT_EQ(read.bytes, "<a>一</a>");
  EXPECT_EQ(read.size, 10u);
  // Past the limit by its size, nothing is read.
  EXPECT_EQ(SourceFile(path).Read(9).bytes, "");
  EXPECT_EQ(SourceFile(path).Read(9).size, 10u);
}

}  // namespace
}  // namespace contract
