// The file system on Windows: narrow paths become wide once, right before the
// wide API, so that every path the ANSI code page can name (and no more) works.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system/file_handle_win32.h"
#include "platform/file_system/file_system.h"
#include "platform/file_system/file_system_steps.h"
#include "platform/shared/failure_codes.h"
#include "platform/shared/win32_support.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {

const char kPathDelimiter = '\\';

namespace {

constexpr DWORD kWriteChunk = 1 << 20;

AnsiString Utf8Text(const char* utf8) { return AnsiFromUtf8(utf8); }

// "What was tried“path”：what the system said", with its code and the
// system's error code as arguments (failure_codes.h).
[[noreturn]] void ThrowFileError(const char* failure_code, const char* what_utf8,
                                 const AnsiString& path, DWORD code) {
  throw Sysutils::EFileError(
      Utf8Text(what_utf8) + Utf8Text("“") + path + Utf8Text("”：") + SystemMessage(code),
      failure_code, {path, AnsiString(std::to_string(code))});
}

constexpr const char* kNotARegularFile = "不是普通文件";

// The byte that in-place saves of one file lock: far beyond any content.
constexpr DWORD kLockOffsetLow = 0xFFFFFFFE;
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

constexpr wchar_t kTemporaryPrefix[] = L"~sbrep";
constexpr const char* kCannotWrite = "无法写入文件";

// The same for a reason of the module's own, which the code says.
[[noreturn]] void ThrowFileProblem(const char* failure_code, const char* what_utf8,
                                   const AnsiString& path, const char* reason_utf8) {
  throw Sysutils::EFileError(
      Utf8Text(what_utf8) + Utf8Text("“") + path + Utf8Text("”：") + Utf8Text(reason_utf8),
      failure_code, {path});
}

std::wstring FolderOf(const std::wstring& target) {
  const std::size_t cut = target.find_last_of(L"\\/:");
  return cut == std::wstring::npos ? L"" : target.substr(0, cut + 1);
}

// `path` made absolute against the current folder; as it is when the system
// cannot tell.
std::wstring FullPath(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return path;
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return path;
  full.resize(length);
  return full;
}

// Gives the open file `handle` (opened with DELETE access) the name `target`,
// replacing a file of that name when `replace`. Done through the handle, so
// that the file stays open, and nobody else's to open or delete, until it has
// its final name. Where the system cannot rename through a handle, the file is
// closed and moved by name. The rename takes a native path: "\??\" and the
// full path (a UNC path as "\??\UNC\server\share\...").
bool RenameOpenFile(FileHandle& handle, const std::wstring& source, const std::wstring& target,
                    bool replace) {
  std::wstring full = FullPath(target);
  if (full.rfind(L"\\\\?\\", 0) == 0) {
    full = L"\\??\\" + full.substr(4);
  } else if (full.rfind(L"\\\\", 0) == 0) {
    full = L"\\??\\UNC\\" + full.substr(2);
  } else {
    full = L"\\??\\" + full;
  }
  const std::size_t name_bytes = full.size() * sizeof(wchar_t);
  std::string buffer(sizeof(FILE_RENAME_INFO) + name_bytes, '\0');
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = replace ? TRUE : FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name_bytes);
  full.copy(info->FileName, full.size());
  if (SetFileInformationByHandle(handle.get(), FileRenameInfo, info,
                                 static_cast<DWORD>(buffer.size()))) {
    return true;
  }
  const DWORD error = GetLastError();
  if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED &&
      error != ERROR_INVALID_FUNCTION && error != ERROR_CALL_NOT_IMPLEMENTED) {
    return false;
  }
  if (!handle.Close()) return false;
  return MoveFileExW(source.c_str(), target.c_str(),
                     (replace ? MOVEFILE_REPLACE_EXISTING : 0) | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Removes the temporary files in `folder` (empty or ending in a separator)
// that saves killed before their end left there: "~sbrep<pid>_..." that no
// save has open. A save holds its temporary file open without sharing it
// until the file has its final name, so deleting one fails (a sharing
// violation) for as long as its save runs; the system closes the file when
// its process ends, however it ends. Process ids decide nothing.
void RemoveLeftovers(const std::wstring& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + kTemporaryPrefix + L"*.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const wchar_t* digits = found.cFileName + (sizeof kTemporaryPrefix / sizeof(wchar_t) - 1);
    wchar_t* end = nullptr;
    wcstoul(digits, &end, 10);
    if (end == digits || *end != L'_') continue;  // not one of ours
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) continue;
    DeleteFileW((folder + found.cFileName).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

// A temporary file of our own in `folder`, open for writing and renaming and
// shared with nobody; deleted again unless it has been renamed.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::wstring& folder) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
      path_ = folder + kTemporaryPrefix + std::to_wstring(GetCurrentProcessId()) + L"_" +
              std::to_wstring(GetTickCount()) + L"_" + std::to_wstring(++counter) + L".tmp";
      HANDLE handle = CreateFileW(path_.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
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
  // Renames the file to `target`; true when it has that name now, and then
  // the object no longer deletes it.
  bool RenameTo(const std::wstring& target, bool replace) {
    if (!RenameOpenFile(*handle_, path_, target, replace)) return false;
    path_ = target;
    return true;
  }
  bool Close() { return handle_->Close(); }
  void Release() { path_.clear(); }

 private:
  std::wstring path_;
  std::unique_ptr<FileHandle> handle_;
  DWORD error_ = ERROR_SUCCESS;
};

bool WriteChunk(HANDLE handle, const char* data, DWORD size, DWORD& written) {
  if (NextWriteFails()) {
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return WriteFile(handle, data, size, &written, nullptr) != FALSE;
}

// Writes all of `bytes` at the file's position; ERROR_SUCCESS or the error.
DWORD WriteAllOrError(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD size = bytes.size() < kWriteChunk ? static_cast<DWORD>(bytes.size()) : kWriteChunk;
    DWORD written = 0;
    if (!WriteChunk(handle, bytes.data(), size, written)) return GetLastError();
    if (written == 0) return ERROR_DISK_FULL;
    bytes.remove_prefix(written);
  }
  return ERROR_SUCCESS;
}

// Writes all of `bytes` at the file's position; throws the file error of `path`.
void WriteAll(HANDLE handle, std::string_view bytes, const AnsiString& path) {
  if (const DWORD error = WriteAllOrError(handle, bytes))
    ThrowFileError(kFileCannotWrite, kCannotWrite, path, error);
}

bool SeekTo(HANDLE handle, std::uint64_t offset) {
  LARGE_INTEGER position;
  position.QuadPart = static_cast<LONGLONG>(offset);
  return SetFilePointerEx(handle, position, nullptr, FILE_BEGIN) != FALSE;
}

// Copies the first `size` bytes of `from` to the start of `to`;
// ERROR_SUCCESS or the error. A file that is shorter fails (ERROR_HANDLE_EOF)
// rather than being copied short.
DWORD CopyContent(HANDLE from, HANDLE to, std::uint64_t size) {
  if (!SeekTo(from, 0) || !SeekTo(to, 0)) return GetLastError();
  char buffer[1 << 16];
  for (std::uint64_t done = 0; done < size;) {
    const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(size - done, sizeof buffer));
    DWORD read = 0;
    if (!ReadFile(from, buffer, want, &read, nullptr)) return GetLastError();
    if (read == 0) return ERROR_HANDLE_EOF;
    if (const DWORD error = WriteAllOrError(to, std::string_view(buffer, read))) return error;
    done += read;
  }
  return ERROR_SUCCESS;
}

// The old content of a file written in place, kept in the temporary folder as
// "sbrep-<pid>-<n>-<name>.old" from before the first byte of the file is
// written until its new content is complete: a save killed in between leaves
// the copy to restore the file from. It has that name only once it is
// complete and on the disk. Kept unless Remove() is called.
class KeptCopy {
 public:
  // Copies `size` bytes of `target`; ERROR_SUCCESS or the error (nothing is
  // left then).
  DWORD Keep(HANDLE target, std::uint64_t size, const std::wstring& target_path) {
    static std::atomic<unsigned> counter{0};
    wchar_t folder[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
    if (length == 0 || length > MAX_PATH) return GetLastError();
    std::wstring name = L"sbrep-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring(counter++) + L"-";
    const std::wstring base = target_path.substr(FolderOf(target_path).size());
    // A name too long for the folder loses the target's name, not the copy.
    name += name.size() + base.size() + 4 <= MAX_PATH - 12 ? base : std::wstring(L"file");
    path_ = std::wstring(folder) + name + L".old";
    temporary_ = std::make_unique<TemporaryFile>(std::wstring(folder));
    if (!temporary_->created()) return temporary_->creation_error();
    DWORD error = CopyContent(target, temporary_->handle(), size);
    if (error == ERROR_SUCCESS && !FlushFileBuffers(temporary_->handle())) error = GetLastError();
    if (error == ERROR_SUCCESS && !temporary_->RenameTo(path_, false)) error = GetLastError();
    if (error != ERROR_SUCCESS) {
      temporary_.reset();
      return error;
    }
    return ERROR_SUCCESS;
  }
  // The copy's handle, or INVALID_HANDLE_VALUE where the rename had to close it.
  HANDLE handle() const { return temporary_->handle(); }
  const std::wstring& path() const { return path_; }
  void Remove() {
    temporary_->Close();
    DeleteFileW(path_.c_str());
    temporary_->Release();
  }
  ~KeptCopy() {
    if (temporary_) temporary_->Release();  // kept: the file stays
  }
  KeptCopy() = default;
  KeptCopy(const KeptCopy&) = delete;
  KeptCopy& operator=(const KeptCopy&) = delete;

 private:
  std::wstring path_;
  std::unique_ptr<TemporaryFile> temporary_;
};

// Writes `bytes` over the existing file itself, for a folder that refuses new
// files. Saves of one file wait for each other: each locks a byte far beyond
// any content (a lock on the content would keep readers out). The file keeps
// its old content until a copy of it is in the temporary folder (KeptCopy);
// should a write fail, the old content is written back from that copy, and the
// copy is removed once the file is whole again.
void WriteInPlace(const std::wstring& target, const AnsiString& path, std::string_view bytes) {
  FileHandle file(CreateFileW(target.c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) ThrowFileError(kFileCannotWrite, kCannotWrite, path, GetLastError());
  if (GetFileType(file.get()) != FILE_TYPE_DISK) {
    ThrowFileProblem(kFileNotRegular, kCannotWrite, path, kNotARegularFile);
  }
  OVERLAPPED lock_byte{};
  lock_byte.Offset = kLockOffsetLow;
  lock_byte.OffsetHigh = kLockOffsetHigh;
  if (!LockFileEx(file.get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lock_byte)) {
    ThrowFileError(kFileCannotWrite, kCannotWrite, path, GetLastError());
  }
  ReachSaveStep(SaveStep::kTargetLocked);
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.get(), &size))
    ThrowFileError(kFileCannotWrite, kCannotWrite, path, GetLastError());
  const auto old_size = static_cast<std::uint64_t>(size.QuadPart);
  KeptCopy kept;
  if (const DWORD error = kept.Keep(file.get(), old_size, target)) {
    ThrowFileError(kFileCannotKeepContent, "无法保留文件的原内容", path, error);
  }
  ReachSaveStep(SaveStep::kOldContentKept);
  DWORD error = SeekTo(file.get(), 0) ? WriteAllOrError(file.get(), bytes) : GetLastError();
  if (error == ERROR_SUCCESS) {
    ReachSaveStep(SaveStep::kNewContentWritten);
    if (!SetEndOfFile(file.get()) || !FlushFileBuffers(file.get())) error = GetLastError();
  }
  if (error == ERROR_SUCCESS) {
    kept.Remove();
    // A copy's temporary file that a killed save left in the temporary folder.
    RemoveLeftovers(FolderOf(kept.path()));
    return;
  }
  bool restored = false;
  if (kept.handle() != INVALID_HANDLE_VALUE) {
    restored = CopyContent(kept.handle(), file.get(), old_size) == ERROR_SUCCESS &&
               SetEndOfFile(file.get()) && FlushFileBuffers(file.get());
  }
  if (restored) {
    kept.Remove();
    ThrowFileError(kFileCannotWrite, kCannotWrite, path, error);
  }
  const std::wstring& copy = kept.path();
  const AnsiString kept_path = AnsiFromWide(std::u16string(copy.begin(), copy.end()));
  throw Sysutils::EFileError(
      Utf8Text(kCannotWrite) + Utf8Text("“") + path + Utf8Text("”：") + SystemMessage(error) +
          Utf8Text("；原内容保留在“") + kept_path + Utf8Text("”"),
      kFileContentKept, {path, AnsiString(std::to_string(error)), kept_path});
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
  if (path.IsEmpty()) ThrowFileError(kFileCannotWrite, kCannotWrite, path, ERROR_PATH_NOT_FOUND);
  const std::wstring target = WideText(path);

  // The rename below would replace a read-only file where the system lets it
  // (Wine run as root does); a read-only file is refused here in every case.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
    ThrowFileError(kFileCannotWrite, kCannotWrite, path, ERROR_ACCESS_DENIED);
  }
  // A device ("NUL", "COM1", a pipe) is not a file to put an export in.
  {
    FileHandle existing(CreateFileW(target.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (existing.valid() && GetFileType(existing.get()) != FILE_TYPE_DISK) {
      ThrowFileProblem(kFileNotRegular, kCannotWrite, path, kNotARegularFile);
    }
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
    ThrowFileError(kFileCannotCreate, "无法创建文件", path, temporary.creation_error());
  }

  WriteAll(temporary.handle(), bytes, path);
  if (!FlushFileBuffers(temporary.handle()))
    ThrowFileError(kFileCannotWrite, kCannotWrite, path, GetLastError());
  ReachSaveStep(SaveStep::kTemporaryNamed);
  if (!temporary.RenameTo(target, true))
    ThrowFileError(kFileCannotReplace, "无法替换文件", path, GetLastError());
  temporary.Release();
  if (!temporary.Close()) ThrowFileError(kFileCannotWrite, kCannotWrite, path, GetLastError());
  RemoveLeftovers(folder);
}

AnsiString AbsolutePath(const AnsiString& path) {
  if (path.IsEmpty()) return path;
  const std::wstring wide = WideText(path);
  const std::wstring full = FullPath(wide);
  if (full == wide) return path;
  return AnsiFromWide(std::u16string(full.begin(), full.end()));
}

}  // namespace platform
