// The version resource of sbrep.dll and sbrep.exe, read back as Windows'
// file properties and an installer read it, and the version the tool prints.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host_support.h"

namespace host {
namespace {

// Checks that two files beside the loaded module carry the version in SBREP_VERSION, and that the
// tool prints the same one. ReadVersionInfo copies a file's version resource into a block, and the
// lookups on VersionInfo then search that block without touching the file again. An empty block
// stands for a failed read, so the test checks for it before any lookup. The tool's output comes
// from a child process whose standard output and error share one pipe, with handles closed by
// scope.
struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

std::wstring ModuleFolder() {
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(Sbrep().handle, path, MAX_PATH);
  std::wstring folder(path);
  return folder.substr(0, folder.find_last_of(L'\\') + 1);
}

struct VersionInfo {
  std::vector<BYTE> block;
  // A string of the US English, Unicode table; "<none>" when missing.
  std::wstring String(const wchar_t* name) const {
    void* value = nullptr;
    UINT size = 0;
    const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &size) || size == 0) return L"<none>";
    return std::wstring(static_cast<const wchar_t*>(value));
  }
  // The result points into block, so it is valid only while this object lives and block is
  // unchanged.
  const VS_FIXEDFILEINFO* Fixed() const {
    void* value = nullptr;
    UINT size = 0;
    if (!VerQueryValueW(block.data(), L"\\", &value, &size) || size < sizeof(VS_FIXEDFILEINFO)) {
      return nullptr;
    }
    return static_cast<const VS_FIXEDFILEINFO*>(value);
  }
};

VersionInfo ReadVersionInfo(const std::wstring& path) {
  VersionInfo info;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  if (size == 0) return info;
  info.block.resize(size);
  // Clearing makes a failed read look the same to callers as a file without a resource.
  if (!GetFileVersionInfoW(path.c_str(), 0, size, info.block.data())) info.block.clear();
  return info;
}

// What `sbrep.exe --version` writes to standard output.
std::string ToolVersionOutput(const std::wstring& exe) {
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE read_end = nullptr, write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, &inherit, 0)) return "<no pipe>";
  UniqueHandle reader(read_end), writer(write_end);
  // Both ends were created inheritable; the child needs only the write end, so the read end is
  // withdrawn before the process starts.
  SetHandleInformation(read_end, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = write_end;
  startup.hStdError = write_end;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring command = L"\"" + exe + L"\" --version";
  // CreateProcessW may modify the command line, hence the writable buffer. Handle inheritance must
  // be TRUE for the child to receive the pipe.
  if (!CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                      nullptr, nullptr, &startup, &process)) {
    return "<not started>";
  }
  UniqueHandle process_handle(process.hProcess), thread_handle(process.hThread);
  writer.reset();  // the child holds the only write end now: end of output when it ends
  std::string output;
  char chunk[256];
  DWORD read = 0;
  // Drain the pipe before waiting: a child blocked on a full pipe would never exit. ReadFile fails
  // once the last write end closes, which ends the loop.
  while (ReadFile(read_end, chunk, sizeof(chunk), &read, nullptr) && read > 0) {
    output.append(chunk, read);
  }
  WaitForSingleObject(process.hProcess, 30000);
  return output;
}

TEST(VersionHostTest, DllAndToolCarryTheProjectsVersion) {
  const std::wstring version = FromUtf8(SBREP_VERSION);
  struct File {
    const wchar_t* name;
    DWORD type;
  };
  for (const File file : {File{L"sbrep.dll", VFT_DLL}, File{L"sbrep.exe", VFT_APP}}) {
    SCOPED_TRACE(ToUtf8(file.name));
    const VersionInfo info = ReadVersionInfo(ModuleFolder() + file.name);
    // Fatal, so a missing resource also skips the remaining file and the tool check.
    ASSERT_FALSE(info.block.empty()) << "no version resource";
    EXPECT_EQ(info.String(L"FileVersion"), version);
    EXPECT_EQ(info.String(L"ProductVersion"), version);
    EXPECT_EQ(info.String(L"ProductName"), L"Quillmark");
    EXPECT_EQ(info.String(L"CompanyName"), L"Orvantis");
    EXPECT_EQ(info.String(L"LegalCopyright"), L"Copyright (C) 2026 Orvantis");
    EXPECT_EQ(info.String(L"OriginalFilename"), file.name);
    EXPECT_NE(info.String(L"FileDescription").find(L"Quillmark"), std::wstring::npos);
    const VS_FIXEDFILEINFO* fixed = info.Fixed();
    ASSERT_NE(fixed, nullptr);
    EXPECT_EQ(fixed->dwFileType, file.type);
    // Each DWORD packs two 16-bit parts: 0x00010002 and 0x00030000 give 1.2.3. The fourth part is
    // left out, so SBREP_VERSION must have exactly three.
    const std::wstring numbers = std::to_wstring(HIWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(LOWORD(fixed->dwFileVersionMS)) + L"." +
                                 std::to_wstring(HIWORD(fixed->dwFileVersionLS));
    EXPECT_EQ(numbers, version);
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
  }
  // The first line; the copyright and licence lines follow.
  std::string said = ToolVersionOutput(ModuleFolder() + L"sbrep.exe");
  said = said.substr(0, said.find_first_of("\r\n"));
  EXPECT_EQ(said, "sbrep " SBREP_VERSION);
}

}  // namespace
}  // namespace host
