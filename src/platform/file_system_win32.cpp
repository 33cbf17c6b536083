// The file system on Windows: narrow paths become wide once, right before the
// wide API, so that every path the ANSI code page can name (and no more) works.
#include <windows.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/win32_support.h"
#include "sbrep/sysutils.h"

namespace platform {

const char kPathDelimiter = '\\';

namespace {

// How many more writes pass before one fails (0: none is made to fail).
std::atomic<int> writes_until_failure{0};

constexpr DWORD kWriteChunk = 1 << 20;

AnsiString Utf8Text(const char* utf8) { return AnsiFromUtf8(utf8); }

[[noreturn]] void ThrowFileError(const char* what_utf8, const AnsiString& path, DWORD code) {
  throw Sysutils::EFileError(Utf8Text(what_utf8) + Utf8Text("“") + path + Utf8Text("”：") +
                             SystemMessage(code));
}

class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() { Close(); }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }
  // False when closing reported an error (data may not have reached the disk).
  bool Close() {
    if (!valid()) return true;
    const BOOL closed = CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    return closed != FALSE;
  }

 private:
  HANDLE handle_;
};

// A temporary file of our own in the target's folder; deleted again unless it has
// been renamed over the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::wstring& target) {
    const std::size_t cut = target.find_last_of(L"\\/:");
    const std::wstring folder = cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder + L"~sbrep" + std::to_wstring(GetCurrentProcessId()) + L"_" +
              std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++counter) + L".tmp";
      HANDLE handle = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        handle_ = std::make_unique<FileHandle>(handle);
        return;
      }
      error_ = GetLastError();
      if (error_ != ERROR_FILE_EXISTS && error_ != ERROR_ALREADY_EXISTS) break;
    }
    path_.clear();
  }
  ~TemporaryFile() {
    if (handle_) handle_->Close();
    if (!path_.empty()) DeleteFileW(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  bool created() const { return handle_ != nullptr; }
  DWORD creation_error() const { return error_; }
  HANDLE handle() const { return handle_->get(); }
  const std::wstring& path() const { return path_; }
  bool Close() { return handle_->Close(); }
  void Release() { path_.clear(); }

 private:
  std::wstring path_;
  std::unique_ptr<FileHandle> handle_;
  DWORD error_ = ERROR_SUCCESS;
};

bool WriteChunk(HANDLE handle, const char* data, DWORD size, DWORD& written) {
  const int left = writes_until_failure.load();
  if (left > 0) {
    writes_until_failure.store(left - 1);
    if (left == 1) {
      SetLastError(ERROR_DISK_FULL);
      return false;
    }
  }
  return WriteFile(handle, data, size, &written, nullptr) != FALSE;
}

}  // namespace

bool FileExists(const AnsiString& path) {
  if (path.IsEmpty()) return false;
  const DWORD attributes = GetFileAttributesW(WideText(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

std::optional<std::uint64_t> FileSize(const AnsiString& path) {
  if (path.IsEmpty()) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(WideText(path).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return std::nullopt;
  }
  return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void WriteFileAtomically(const AnsiString& path, std::string_view bytes) {
  constexpr const char* kCannotWrite = "无法写入文件";
  if (path.IsEmpty()) ThrowFileError(kCannotWrite, path, ERROR_PATH_NOT_FOUND);
  const std::wstring target = WideText(path);

  // The rename below would replace a read-only file where the system lets it
  // (Wine run as root does); a read-only file is refused here in every case.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    ThrowFileError(kCannotWrite, path, ERROR_ACCESS_DENIED);
  }

  TemporaryFile temporary(target);
  if (!temporary.created()) ThrowFileError("无法创建文件", path, temporary.creation_error());

  std::string_view rest = bytes;
  while (!rest.empty()) {
    const DWORD size = rest.size() < kWriteChunk ? static_cast<DWORD>(rest.size()) : kWriteChunk;
    DWORD written = 0;
    if (!WriteChunk(temporary.handle(), rest.data(), size, written)) {
      ThrowFileError(kCannotWrite, path, GetLastError());
    }
    if (written == 0) ThrowFileError(kCannotWrite, path, ERROR_DISK_FULL);
    rest.remove_prefix(written);
  }
  if (!FlushFileBuffers(temporary.handle())) ThrowFileError(kCannotWrite, path, GetLastError());
  if (!temporary.Close()) ThrowFileError(kCannotWrite, path, GetLastError());

  if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowFileError("无法替换文件", path, GetLastError());
  }
  temporary.Release();
}

AnsiString AbsolutePath(const AnsiString& path) {
  if (path.IsEmpty()) return path;
  const std::wstring wide = WideText(path);
  const DWORD needed = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return AnsiFromWide(std::u16string(full.begin(), full.end()));
}

void FailNthWriteForTesting(int n) { writes_until_failure.store(n > 0 ? n : 0); }

}  // namespace platform
