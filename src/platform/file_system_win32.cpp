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

constexpr wchar_t kTemporaryPrefix[] = L"~sbrep";

std::wstring FolderOf(const std::wstring& target) {
  const std::size_t cut = target.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
}

// Removes the temporary files in `folder` (empty or ending in a separator)
// that programs killed during a save left there: "~sbrep<pid>_..." whose
// process no longer runs.
void RemoveLeftovers(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + kTemporaryPrefix + L"*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  const DWORD self = GetCurrentProcessId();
  do {
    const wchar_t* digits = found.cFileName + (sizeof kTemporaryPrefix / sizeof(wchar_t) - 1);
    wchar_t* end = nullptr;
    const unsigned long pid = wcstoul(digits, &end, 10);
    if (end == digits || *end != L'_' || pid == 0 || pid == self) continue;
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process != nullptr) {
      CloseHandle(process);
      continue;
    }
    // Access denied: a process of another user runs under that id.
    if (GetLastError() != ERROR_INVALID_PARAMETER) continue;
    DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A temporary file of our own in the target's folder; deleted again unless it has
// been renamed over the target.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::wstring& folder) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder + kTemporaryPrefix + std::to_wstring(GetCurrentProcessId()) + L"_" +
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

// Writes all of `bytes` at the file's position; throws the file error of `path`.
void WriteAll(HANDLE handle, std::string_view bytes, const AnsiString& path) {
  while (!bytes.empty()) {
    const DWORD size = bytes.size() < kWriteChunk ? static_cast<DWORD>(bytes.size()) : kWriteChunk;
    DWORD written = 0;
    if (!WriteChunk(handle, bytes.data(), size, written)) {
      ThrowFileError("无法写入文件", path, GetLastError());
    }
    if (written == 0) ThrowFileError("无法写入文件", path, ERROR_DISK_FULL);
    bytes.remove_prefix(written);
  }
}

// Writes `bytes` over the existing file itself. Not atomic: should a write
// fail, the old content is put back as far as the system lets it.
void WriteInPlace(const std::wstring& target, const AnsiString& path, std::string_view bytes) {
  FileHandle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) ThrowFileError("无法写入文件", path, GetLastError());
  std::string old;
  char buffer[1 << 16];
  DWORD read = 0;
  while (ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0) {
    old.append(buffer, read);
  }
  const auto replace = [&](std::string_view content) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file.get(), start, nullptr, FILE_BEGIN)) {
      ThrowFileError("无法写入文件", path, GetLastError());
    }
    WriteAll(file.get(), content, path);
    if (!SetEndOfFile(file.get()) || !FlushFileBuffers(file.get())) {
      ThrowFileError("无法写入文件", path, GetLastError());
    }
  };
  try {
    replace(bytes);
  } catch (const Sysutils::EFileError&) {
    try {
      replace(old);
    } catch (const Sysutils::EFileError&) {
      // The first error is the one to report.
    }
    throw;
  }
  if (!file.Close()) ThrowFileError("无法写入文件", path, GetLastError());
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

  const std::wstring folder = FolderOf(target);
  TemporaryFile temporary(folder);
  if (!temporary.created()) {
    // A folder that refuses new files while the file itself may be written:
    // the file is written in place, as it always could be.
    if (temporary.creation_error() == ERROR_ACCESS_DENIED &&
        attributes != INVALID_FILE_ATTRIBUTES) {
      return WriteInPlace(target, path, bytes);
    }
    ThrowFileError("无法创建文件", path, temporary.creation_error());
  }

  WriteAll(temporary.handle(), bytes, path);
  if (!FlushFileBuffers(temporary.handle())) ThrowFileError(kCannotWrite, path, GetLastError());
  if (!temporary.Close()) ThrowFileError(kCannotWrite, path, GetLastError());

  if (!MoveFileExW(temporary.path().c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ThrowFileError("无法替换文件", path, GetLastError());
  }
  temporary.Release();
  RemoveLeftovers(folder);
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
