#include <windows.h>

#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/file_system/file_handle_win32.h"
#include "platform/file_system/source_file.h"
#include "platform/shared/failure_codes.h"
#include "platform/shared/win32_support.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

[[noreturn]] void ThrowReadError(const AnsiString& path, DWORD code) {
  throw Sysutils::EXmlError(
      AnsiFromUtf8("无法读取源文件“") + path + AnsiFromUtf8("”：") + SystemMessage(code),
      kSourceCannotRead, {path, AnsiString(std::to_string(code))});
}

// Other programs may go on reading the file while it is open here, and none
// may write it meanwhile.
HANDLE OpenForReading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Reads the open file `file` from where it stands.
SourceFileBytes ReadOpenFile(HANDLE file, const AnsiString& path, std::size_t limit) {
  SourceFileBytes result;
  std::size_t expected = 0;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file, &size) && size.QuadPart >= 0) {
    result.size = static_cast<std::uint64_t>(size.QuadPart);
    if (*result.size > limit) return result;
    expected = static_cast<std::size_t>(*result.size);
  }
  result.bytes = ReadBounded(expected, limit, [&](char* buffer, std::size_t room) {
    DWORD read = 0;
    if (!ReadFile(file, buffer, static_cast<DWORD>(room), &read, nullptr)) {
      ThrowReadError(path, GetLastError());
    }
    return static_cast<std::size_t>(read);
  });
  return result;
}

}  // namespace

char* AllocateSourceRoom(std::size_t bytes, void*& allocation) {
  allocation = std::malloc(bytes);
  if (!allocation) throw std::bad_alloc();
  return static_cast<char*>(allocation);
}

void FreeSourceRoom(void* allocation) noexcept { std::free(allocation); }

SourceFile::SourceFile(const AnsiString& path) : path_(path) {
  if (path.IsEmpty()) return;
  const std::wstring wide = WideText(path);
  // A folder cannot be opened this way (it would take FILE_FLAG_BACKUP_SEMANTICS).
  HANDLE file = OpenForReading(wide);
  if (file == INVALID_HANDLE_VALUE) {
    // A file that is there but cannot be opened (no access, another program
    // holds it for writing) is a source that cannot be read, which its read
    // says; anything else is no file at all.
    open_error_ = GetLastError();
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      kind_ = Kind::kUnreadable;
    }
    return;
  }
  // A device (NUL, CON, a pipe) opens too, and is no file.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return;
  }
  handle_ = reinterpret_cast<std::intptr_t>(file);
  kind_ = Kind::kRegularFile;
}

void SourceFile::Close() noexcept {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

SourceFileBytes SourceFile::Read(std::size_t limit) {
  switch (kind_) {
    case Kind::kRegularFile:
      return ReadOpenFile(reinterpret_cast<HANDLE>(handle_), path_, limit);
    case Kind::kUnreadable:
      ThrowReadError(path_, open_error_);
    case Kind::kNotAFile:
      break;
  }
  throw std::logic_error("SourceFile::Read: no file to read");
}

SourceFileBytes ReadSourceFile(const AnsiString& path, std::size_t limit) {
  FileHandle file(OpenForReading(WideText(path)));
  if (!file.valid()) ThrowReadError(path, GetLastError());
  return ReadOpenFile(file.get(), path, limit);
}

}  // namespace platform
