// The file system of the native build. Narrow paths are GB18030 and become UTF-8
// for the operating system.
//
// A save goes to a new file beside the target that is then renamed over the
// target, so that a failure at any point (a full disk, a crash of the program)
// leaves either the old file or the new one, never a part of either. The new
// file has no name while it is written (O_TMPFILE), so that a program killed
// in the middle leaves nothing behind; it gets one just before the rename.
// Where the file system cannot do that, it is written under a temporary name,
// and a later save into the folder removes what a killed program left there.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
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

// The path for the system; empty (no file) when the narrow path is not valid
// GB18030, which would reach the system with replacement characters in it and
// could name another file.
std::string OsPath(const AnsiString& path) {
  std::string utf8 = Utf8FromAnsi(path.view());
  if (AnsiFromUtf8(utf8).view() != path.view()) return std::string();
  return utf8;
}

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
  FileDescriptor& operator=(FileDescriptor&& other) noexcept {
    if (this != &other) {
      if (fd_ >= 0) close(fd_);
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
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
  void Adopt(std::string path) { path_ = std::move(path); }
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

constexpr std::string_view kTemporaryPrefix = ".sbrep-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// A name for a temporary file beside `target`: ".sbrep-<pid>-<n>.tmp". The
// process id lets a later save tell a dead program's left-over from a file a
// running save is using. The name does not repeat the target's, which may
// already be as long as a name can be.
std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + "/" + std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
         std::to_string(counter++) + std::string(kTemporarySuffix);
}

// A new named file beside the target, created exclusively with the
// permissions of a file the program would create (0666 less the umask).
FileDescriptor CreateNamedTemporary(const std::string& folder, std::string& temporary, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(folder);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return FileDescriptor(fd);
    error = errno;
    if (error != EEXIST) break;
  }
  temporary.clear();
  return FileDescriptor();
}

// Gives the unnamed file `fd` a temporary name in `folder`; 0 or the errno.
int LinkUnnamed(int fd, const std::string& folder, std::string& temporary) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(folder);
    // Through /proc: linking by descriptor alone (AT_EMPTY_PATH) needs a
    // privilege that ordinary users lack.
    if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return 0;
    }
    error = errno;
    if (error == ENOENT &&
        linkat(fd, "", AT_FDCWD, temporary.c_str(), AT_EMPTY_PATH) == 0) {  // no /proc
      return 0;
    }
    if (error != EEXIST) break;
  }
  temporary.clear();
  return error;
}

// Removes the temporary files in `folder` that programs killed during a save
// left there: those whose process no longer runs.
void RemoveLeftovers(const std::string& folder) {
  struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
  };
  const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
  if (!dir) return;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(dir.get())) {
    const std::string_view name = entry->d_name;
    if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
        name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
        name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
      continue;
    }
    const char* digits = name.data() + kTemporaryPrefix.size();
    pid_t pid = 0;
    const auto [end, parsed] = std::from_chars(digits, name.data() + name.size(), pid);
    if (parsed != std::errc() || *end != '-' || pid <= 0 || pid == self) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // still running (or not ours to ask)
    unlinkat(dirfd(dir.get()), entry->d_name, 0);
  }
}

// Writes `bytes` over the existing file `target` itself, for a folder that
// refuses new files. Not atomic: should a write fail, the old content is put
// back as far as the system lets it. Returns 0 or the errno.
int WriteInPlace(const std::string& target, std::string_view bytes) {
  FileDescriptor file(open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (file.get() < 0) return errno;
  std::string old;
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = read(file.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    old.append(buffer, static_cast<std::size_t>(n));
  }
  const auto replace = [&](std::string_view content) {
    if (lseek(file.get(), 0, SEEK_SET) != 0) return errno;
    if (const int error = WriteAll(file.get(), content)) return error;
    return ftruncate(file.get(), static_cast<off_t>(content.size())) == 0 ? 0 : errno;
  };
  int error = replace(bytes);
  if (error == 0 && fsync(file.get()) != 0) error = errno;
  if (error == 0) error = file.Close();
  if (error != 0 && file.get() >= 0) replace(old);
  return error;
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

  const std::string folder = FolderOf(target);
  const auto write_in_place_or_throw = [&](int creation_error) {
    // A folder that refuses new files while the file itself may be written:
    // the file is written in place, as it always could be.
    const bool refused = creation_error == EACCES || creation_error == EPERM;
    if (!refused || !exists || access(target.c_str(), W_OK) != 0) {
      ThrowFileError("无法创建文件", path, SystemReason(creation_error));
    }
    if (const int error = WriteInPlace(target, bytes)) {
      ThrowFileError(kCannotWrite, path, SystemReason(error));
    }
  };

  // Fills a new temporary file; a replaced file keeps its permissions, so that a
  // private file stays private.
  const auto fill = [&](int fd) {
    if (exists && fchmod(fd, existing.st_mode & 0777) != 0) {
      ThrowFileError(kCannotWrite, path, SystemReason(errno));
    }
    if (const int error = WriteAll(fd, bytes))
      ThrowFileError(kCannotWrite, path, SystemReason(error));
  };

  // Unnamed while written, so that nothing is left when the program is killed.
  FileDescriptor file(open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  int error = file.get() < 0 ? errno : 0;
  std::string temporary_path;
  if (file.get() >= 0) {
    fill(file.get());
    // Without a way to name it (no /proc), the save starts again with a named file.
    if (LinkUnnamed(file.get(), folder, temporary_path) != 0) file = FileDescriptor();
  } else if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
    return write_in_place_or_throw(error);
  }
  TemporaryFile temporary(temporary_path);
  if (file.get() < 0) {  // a file system without unnamed files
    file = CreateNamedTemporary(folder, temporary_path, error);
    if (file.get() < 0) return write_in_place_or_throw(error);
    temporary.Adopt(temporary_path);
    fill(file.get());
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
  RemoveLeftovers(folder);
}

AnsiString AbsolutePath(const AnsiString& path) {
  if (path.IsEmpty() || path.str().front() == '/') return path;
  const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
  if (!cwd) return path;
  std::string folder = cwd.get();
  const std::string relative = OsPath(path);
  if (relative.empty()) return path;
  if (relative == ".") return AnsiFromUtf8(folder);
  if (folder.back() != '/') folder += '/';
  return AnsiFromUtf8(folder + relative);
}

void FailNthWriteForTesting(int n) { writes_until_failure.store(n > 0 ? n : 0); }

}  // namespace platform
