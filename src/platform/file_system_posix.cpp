// The file system of the native build. Narrow paths are GB18030 and become UTF-8
// for the operating system.
//
// A save goes to a new file beside the target that is then renamed over the
// target, so that a failure at any point (a full disk, a crash of the program)
// leaves either the old file or the new one, never a part of either.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace platform {

const char kPathDelimiter = '/';

namespace {

// Writes left until the seam fails one; 0: off.
std::atomic<int> writes_until_failure{0};

std::string OsPath(const AnsiString& path) { return Utf8FromAnsi(path.view()); }

AnsiString Narrow(std::string_view utf8) { return AnsiFromUtf8(utf8); }

// The system's reason in English, whatever the process's locale.
AnsiString SystemReason(int error) {
  const char* text = strerrordesc_np(error);
  return Narrow(text ? std::string(text) : "errno " + std::to_string(error));
}

[[noreturn]] void ThrowFileError(std::string_view what_utf8, const AnsiString& path,
                                 const AnsiString& reason) {
  throw Sysutils::EFileError(Narrow(what_utf8) + Narrow("“") + path + Narrow("”：") + reason);
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and returns close()'s errno, 0 when it succeeded: on some file
  // systems a failed write shows only here.
  int Close() {
    const int result = close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The temporary file of one save: removed again unless it has been renamed.
class TemporaryFile {
 public:
  explicit TemporaryFile(std::string path) : path_(std::move(path)) {}
  ~TemporaryFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  const std::string& path() const { return path_; }
  void Release() { path_.clear(); }

 private:
  std::string path_;
};

ssize_t WriteOnce(int fd, const char* data, std::size_t size) {
  int left = writes_until_failure.load();
  while (left > 0 && !writes_until_failure.compare_exchange_weak(left, left - 1)) {
  }
  if (left == 1) {
    errno = ENOSPC;
    return -1;
  }
  return write(fd, data, size);
}

// Returns 0, or the errno of the write that failed.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = WriteOnce(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // no progress: do not loop for ever
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A new file beside `target`, created exclusively with the permissions of a
// file the program would create (0666 less the umask).
FileDescriptor CreateTemporaryBeside(const std::string& target, std::string& temporary,
                                     int& error) {
  // The name does not repeat the target's, which may already be as long as a
  // name can be.
  const std::string prefix = FolderOf(target) + "/.sbrep-" + std::to_string(getpid()) + "-";
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = prefix + std::to_string(counter++) + ".tmp";
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return FileDescriptor(fd);
    error = errno;
    if (error != EEXIST) break;
  }
  temporary.clear();
  return FileDescriptor();
}

}  // namespace

bool FileExists(const AnsiString& path) {
  if (path.IsEmpty()) return false;
  struct stat info;
  return stat(OsPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<std::uint64_t> FileSize(const AnsiString& path) {
  struct stat info;
  if (path.IsEmpty() || stat(OsPath(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

void WriteFileAtomically(const AnsiString& path, std::string_view bytes) {
  constexpr std::string_view kCannotWrite = "无法写入文件";
  std::string target = OsPath(path);
  if (target.empty()) ThrowFileError(kCannotWrite, path, SystemReason(ENOENT));

  // A save through a symbolic link replaces the file it points to and keeps the link.
  struct stat existing;
  const bool exists = stat(target.c_str(), &existing) == 0;
  if (exists) {
    struct stat link;
    if (lstat(target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
      if (char* resolved = realpath(target.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
      }
    }
    if (S_ISDIR(existing.st_mode)) ThrowFileError(kCannotWrite, path, SystemReason(EISDIR));
    // The stand-in for a read-only attribute: no write permission for anyone.
    // (access() cannot tell when the program runs as root.)
    if ((existing.st_mode & 0222) == 0) {
      ThrowFileError(kCannotWrite, path, Narrow("文件是只读的"));
    }
  }

  std::string temporary_path;
  int error = 0;
  FileDescriptor file = CreateTemporaryBeside(target, temporary_path, error);
  if (file.get() < 0) ThrowFileError("无法创建文件", path, SystemReason(error));
  TemporaryFile temporary(temporary_path);

  // A replaced file keeps its permissions, so that a private file stays private.
  if (exists && fchmod(file.get(), existing.st_mode & 0777) != 0) {
    ThrowFileError(kCannotWrite, path, SystemReason(errno));
  }
  if ((error = WriteAll(file.get(), bytes)) != 0) {
    ThrowFileError(kCannotWrite, path, SystemReason(error));
  }
  // No fsync: the rename makes the save atomic (a reader sees the old file or
  // the whole new one, and a failure leaves the old one), which is what the
  // export promises. Flushing to the disk would double the cost of an export for
  // a power loss within seconds of it; ext4, Debian's default, already writes a
  // file renamed over another before the rename itself.
  if ((error = file.Close()) != 0) ThrowFileError(kCannotWrite, path, SystemReason(error));
  if (rename(temporary.path().c_str(), target.c_str()) != 0) {
    ThrowFileError("无法替换文件", path, SystemReason(errno));
  }
  temporary.Release();
}

AnsiString AbsolutePath(const AnsiString& path) {
  if (path.IsEmpty() || path.str().front() == '/') return path;
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  if (!cwd) return path;
  std::string folder = cwd.get();
  const std::string relative = OsPath(path);
  if (relative == ".") return AnsiFromUtf8(folder);
  if (folder.back() != '/') folder += '/';
  return AnsiFromUtf8(folder + relative);
}

void FailNthWriteForTesting(int n) { writes_until_failure.store(n > 0 ? n : 0); }

}  // namespace platform
