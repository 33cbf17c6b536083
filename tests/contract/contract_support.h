// What the contract tests of the platform interfaces need around them, alike in
// the native test program and in the Windows platform test program under Wine:
// a scratch folder with a Chinese name (so that every path crosses the narrow
// text conversion), files written there byte for byte, and the shared fixtures.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "sbrep/system.h"
#include "sbrep/sysutils.h"
#include "test_files.h"

namespace contract {

namespace fs = std::filesystem;
using System::AnsiString;

// `path` as the narrow text the module takes (UTF-8 in between on both builds).
inline AnsiString NarrowPath(const fs::path& path) {
  const std::u8string utf8 = path.u8string();
  return platform::AnsiFromUtf8(std::string(utf8.begin(), utf8.end()));
}

// A narrow text of the module as UTF-8, to compare with this file's literals.
inline std::string Utf8(const AnsiString& narrow) { return platform::Utf8FromAnsi(narrow.view()); }

inline fs::path PathOf(std::string_view utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// The fixtures folder: SBREP_FIXTURES from the environment (run.sh sets it for
// Wine), else the one this program was built with.
inline fs::path FixturesFolder() {
  if (const char* configured = std::getenv("SBREP_FIXTURES"); configured && *configured) {
    return fs::path(configured);
  }
  return fs::path(SBREP_CONTRACT_FIXTURES);
}

inline AnsiString Fixture(std::string_view relative) {
  return NarrowPath(FixturesFolder() / PathOf(relative));
}

class ScratchFolder : public testing::Test {
 protected:
  // Writes `bytes` to the file `name` (UTF-8) of the folder; its narrow path.
  AnsiString Write(std::string_view bytes, std::string_view name = "来源.xml") {
    const fs::path path = folder_ / PathOf(name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return NarrowPath(path);
  }
  AnsiString PathIn(std::string_view name) const { return NarrowPath(folder_ / PathOf(name)); }

  sbrep::testing::TempDir scratch_{"sbrep契约_"};
  fs::path folder_ = scratch_.path();
};

}  // namespace contract
