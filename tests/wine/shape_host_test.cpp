// What the suite's host process gets by loading sbrep.dll: a DLL that needs only
// Windows system DLLs, parses with what it carries (no MSXML comes into the
// process), and holds no more memory and no more handles after thousands of
// exports than after the first few hundred.
#include <gtest/gtest.h>
#include <windows.h>
// After <windows.h>, which it builds on.
#include <psapi.h>

#include <algorithm>
#include <array>
#include <cwctype>
#include <string>
#include <vector>

#include "host_support.h"

namespace host {
namespace {

const std::wstring kProductKey = L"SOFTWARE\\Orvantis\\Quillmark";
const std::wstring kTaxCardKey = kProductKey + L"\\税卡";

std::wstring Lower(std::string text) {
  std::wstring wide(text.begin(), text.end());
  std::transform(wide.begin(), wide.end(), wide.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return wide;
}

// The DLL names in the import directory of the loaded module.
std::vector<std::wstring> ImportedDlls(HMODULE module) {
  const auto* base = reinterpret_cast<const BYTE*>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  std::vector<std::wstring> names;
  const IMAGE_DATA_DIRECTORY& imports =
      nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress != 0) {
    for (const auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
      names.push_back(Lower(reinterpret_cast<const char*>(base + entry->Name)));
    }
  }
  return names;
}

TEST(DllShape, ImportsOnlySystemDllsAndBringsNoXmlParserIn) {
  const Module& module = Sbrep();
  const std::vector<std::wstring> system = {L"kernel32.dll", L"user32.dll", L"advapi32.dll",
                                            L"shell32.dll",  L"ole32.dll",  L"msvcrt.dll"};
  for (const std::wstring& name : ImportedDlls(module.handle)) {
    EXPECT_NE(std::find(system.begin(), system.end(), name), system.end())
        << "sbrep.dll imports " << ToUtf8(name);
  }
  const IMAGE_DATA_DIRECTORY& delayed =
      reinterpret_cast<const IMAGE_NT_HEADERS*>(
          reinterpret_cast<const BYTE*>(module.handle) +
          reinterpret_cast<const IMAGE_DOS_HEADER*>(module.handle)->e_lfanew)
          ->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_DELAY_IMPORT];
  EXPECT_EQ(delayed.VirtualAddress, 0u) << "sbrep.dll has delay-loaded imports";

  // A source that the parser reads to its end.
  TempFolder folder;
  WriteFileBytes(folder / L"filing.xml", "<DZSBB><a>1</a></DZSBB>");
  std::array<char, 96> buffer{};
  EXPECT_EQ(Sbrep().set_sbrep_data(ToCp936(folder / L"filing.xml").c_str(), 1, buffer.data()), -1);
  for (const wchar_t* parser : {L"msxml3.dll", L"msxml6.dll", L"libexpat.dll", L"libexpat-1.dll"}) {
    EXPECT_EQ(GetModuleHandleW(parser), nullptr) << ToUtf8(parser) << " is loaded";
  }
}

std::size_t PrivateBytes() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  EXPECT_TRUE(GetProcessMemoryInfo(
      GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters));
  return counters.PrivateUsage;
}

DWORD Handles() {
  DWORD count = 0;
  EXPECT_TRUE(GetProcessHandleCount(GetCurrentProcess(), &count));
  return count;
}

// 3,000 exports in this one process, of sources that fail at each stage of the
// run (the input side, the parser, the readers, a missing file) and so come
// back without a dialog: after the first 300, memory and handles stay where
// they were. A leak of a kilobyte a call would show as more than 2.5 MB.
TEST(DllShape, MemoryAndHandlesDoNotGrowOverThousandsOfExports) {
  Sbrep();
  SetRegistryString(kTaxCardKey, L"纳税人名称", L"华信商贸有限公司");
  SetRegistryString(kTaxCardKey, L"纳税人识别号", L"91110105MA01K7XQ3B");
  TempFolder folder;
  std::string large = "<DZSBB><SB_SYB>";
  for (int i = 0; i < 2000; ++i) large += "<x><h>" + std::to_string(i) + "</h><n>项目</n></x>";
  const std::vector<std::pair<std::wstring, std::string>> files = {
      {L"doctype.xml", "<!DOCTYPE DZSBB><DZSBB/>"},
      {L"parser.xml", "<DZSBB><a k='1' k='2'/></DZSBB>"},
      {L"reader.xml", large + "</SB_SYB></DZSBB>"},
      {L"cut.xml", large},
  };
  std::vector<std::string> sources;
  for (const auto& [name, bytes] : files) {
    WriteFileBytes(folder / name, bytes);
    sources.push_back(ToCp936(folder / name));
  }
  sources.push_back(ToCp936(folder / L"missing.xml"));

  std::array<char, 96> buffer{};
  std::size_t memory_after_warm_up = 0;
  DWORD handles_after_warm_up = 0;
  for (int call = 0; call < 3000; ++call) {
    const std::string& source = sources[call % sources.size()];
    ASSERT_EQ(Sbrep().set_sbrep_data(source.c_str(), 1, buffer.data()), -1) << source;
    if (call == 299) {
      memory_after_warm_up = PrivateBytes();
      handles_after_warm_up = Handles();
    }
  }
  const std::size_t memory = PrivateBytes();
  EXPECT_LE(memory, memory_after_warm_up + 1024 * 1024)
      << "private bytes grew from " << memory_after_warm_up << " to " << memory;
  EXPECT_LE(Handles(), handles_after_warm_up);
  DeleteRegistryKey(kTaxCardKey);
}

}  // namespace
}  // namespace host
