/*
 * Reads a whole source file into memory, holding at most one byte more than the caller's limit.
 * The size reported for the opened file decides whether anything is read; a loop then fills the
 * buffer until the system signals the end. A failed open or read throws, and the handle is closed
 * on every way out.
 */
#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/source_file.h"
#include "platform/win32_support.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

[[noreturn]] void ThrowReadError(const AnsiString& path, DWORD code) {
  throw Sysutils::EXmlError(AnsiFromUtf8("无法读取源文件“") + path + AnsiFromUtf8("”：") +
                            SystemMessage(code));
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace

SourceFileBytes ReadSourceFile(const AnsiString& path, std::size_t limit) {
  FileHandle file(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file.get() == INVALID_HANDLE_VALUE) ThrowReadError(path, GetLastError());
  SourceFileBytes result;
  std::size_t expected = 0;
  LARGE_INTEGER size;
  // Without a reported size the read still goes ahead, starting from a one-byte buffer.
  if (GetFileSizeEx(file.get(), &size) && size.QuadPart >= 0) {
    result.size = static_cast<std::uint64_t>(size.QuadPart);
    if (*result.size > limit) return result;
    expected = static_cast<std::size_t>(*result.size);
  }
  // Room for what the file held when opened and one byte more to see its end;
  // a file that grows meanwhile is read on only up to limit + 1.
  result.bytes.resize(expected + 1);
  std::size_t filled = 0;
  for (;;) {
    if (filled == result.bytes.size()) {
      if (filled > limit) break;
      // Provided limit + 1 does not overflow, this always grows the buffer, so ReadFile is never
      // asked for zero bytes, which would look like the end. With no reported size and a limit of
      // 10, it goes from 1 byte to 11.
      result.bytes.resize(std::min(limit + 1, std::max<std::size_t>(filled * 2, 64 * 1024)));
    }
    DWORD read = 0;
    if (!ReadFile(file.get(), result.bytes.data() + filled,
                  static_cast<DWORD>(result.bytes.size() - filled), &read, nullptr)) {
      ThrowReadError(path, GetLastError());
    }
    if (read == 0) break;
    filled += read;
  }
  result.bytes.resize(filled);
  return result;
}

}  // namespace platform
