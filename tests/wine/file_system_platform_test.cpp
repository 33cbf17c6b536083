// The Windows save: what a killed save left behind is removed by the next one,
// and a folder that refuses new files gets its existing file written in place.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/file_system.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

std::set<std::wstring> Listing(const std::filesystem::path& folder) {
  std::set<std::wstring> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().wstring());
  }
  return names;
}

TEST(WindowsSave, RemovesWhatKilledSavesLeftAndNothingElse) {
  wchar_t base[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, base), 0u);
  const std::filesystem::path folder =
      std::filesystem::path(base) / (L"sbrep_save_" + std::to_wstring(GetCurrentProcessId()));
  std::filesystem::create_directories(folder);
  // No process can have this id (ids are multiples of four well below it).
  const std::wstring dead = L"~sbrep4294967292_5_1.tmp";
  const std::wstring running = L"~sbrep" + std::to_wstring(GetCurrentProcessId()) + L"_5_1.tmp";
  for (const std::wstring& name : {dead, running, std::wstring(L"~sbrepX_1.tmp")}) {
    std::ofstream(folder / name) << "left";
  }
  const std::wstring target = (folder / L"YDCWBB_1_20247.XML").wstring();
  WriteFileAtomically(AnsiFromWide(std::u16string(target.begin(), target.end())), "new");
  EXPECT_EQ(Listing(folder),
            (std::set<std::wstring>{running, L"~sbrepX_1.tmp", L"YDCWBB_1_20247.XML"}));
  std::filesystem::remove_all(folder);
}

// run.sh makes the folder immutable on the Linux side (SBREP_REFUSING_FOLDER),
// with one file in it.
TEST(WindowsSave, AFolderThatRefusesNewFilesGetsTheExistingFileWrittenInPlace) {
  const char* folder = std::getenv("SBREP_REFUSING_FOLDER");
  if (!folder || !*folder) GTEST_SKIP() << "no folder that refuses new files (chattr +i)";
  const std::string target = std::string(folder) + "\\YDCWBB_1_20247.XML";
  WriteFileAtomically(AnsiString(target), "new");
  std::ifstream in(target, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
  EXPECT_THROW(WriteFileAtomically(AnsiString(std::string(folder) + "\\new.XML"), "x"),
               Sysutils::EFileError);
  EXPECT_EQ(Listing(folder), std::set<std::wstring>{L"YDCWBB_1_20247.XML"});
}

}  // namespace
}  // namespace platform
