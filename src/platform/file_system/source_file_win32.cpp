/*
 * Reads a file through one handle, sized first so that one over the limit is never read.
 * ReadBounded then calls ReadFile until it has limit + 1 bytes or meets the end. A failed open or
 * read throws with the path and the system's error code.
 */
#include <windows.h>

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

}  // namespace

SourceFileBytes ReadSourceFile(const AnsiString& path, std::size_t limit) {
  // FILE_SHARE_READ admits other readers but no writers: the open fails if the file is already
  // open for writing.
  FileHandle file(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) ThrowReadError(path, GetLastError());
  SourceFileBytes result;
  std::size_t expected = 0;
  LARGE_INTEGER size;
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart >= 0) {
    result.size = static_cast<std::uint64_t>(size.QuadPart);
    if (*result.size > limit) return result;
    expected = static_cast<std::size_t>(*result.size);
  }
  result.bytes = ReadBounded(expected, limit, [&](char* buffer, std::size_t room) {
    DWORD read = 0;
    if (!ReadFile(file.get(), buffer, static_cast<DWORD>(room), &read, nullptr)) {
      ThrowReadError(path, GetLastError());
    }
    // A successful ReadFile of 0 bytes means the end, as 0 does to ReadBounded.
    return static_cast<std::size_t>(read);
  });
  return result;
}

}  // namespace platform
