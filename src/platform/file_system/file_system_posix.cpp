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
// Every named temporary file is locked (flock) by the save that owns it for as
// long as the save runs, and a left-over is one nobody holds a lock on: the
// kernel drops the lock when its owner dies, in whatever PID namespace.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_system/file_handle_posix.h"
#include "platform/file_system/file_system.h"
#include "platform/file_system/file_system_steps.h"
#include "platform/shared/failure_codes.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {

const char kPathDelimiter = '/';

namespace {

constexpr std::string_view kCannotWrite = "无法写入文件";
constexpr std::string_view kNotARegularFile = "不是普通文件";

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

// "What was tried“path”：what the system said", with its code and the
// system's error number as arguments (failure_codes.h).
[[noreturn]] void ThrowSystemError(const char* code, std::string_view what_utf8,
                                   const AnsiString& path, int error) {
  throw Sysutils::EFileError(
      Narrow(what_utf8) + Narrow("“") + path + Narrow("”：") + SystemReason(error), code,
      {path, AnsiString(std::to_string(error))});
}

// The same for a reason of the module's own, which the code says.
[[noreturn]] void ThrowFileProblem(const char* code, std::string_view what_utf8,
                                   const AnsiString& path, std::string_view reason_utf8) {
  throw Sysutils::EFileError(
      Narrow(what_utf8) + Narrow("“") + path + Narrow("”：") + Narrow(reason_utf8), code, {path});
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder a save writes into, opened once where it can be read, so that
// each step names its file relative to it (the *at calls) instead of walking
// the whole path again, and so that the left-overs are listed through the same
// descriptor. Where it cannot be opened (no read permission, gone) every step
// names the full path, and the system reports what it reports for that path.
class SaveFolder {
 public:
  explicit SaveFolder(std::string path)
      : path_(std::move(path)), fd_(open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
  // The descriptor the *at calls take: the folder, or the current folder when
  // names are full paths.
  int at() const { return fd_.get() >= 0 ? fd_.get() : AT_FDCWD; }
  // The descriptor of the opened folder, negative when it could not be opened.
  int fd() const { return fd_.get(); }
  // `leaf`, a name in the folder, as the *at calls take it.
  std::string Name(std::string_view leaf) const {
    if (fd_.get() >= 0) return std::string(leaf);
    std::string name = path_;
    name += '/';
    name += leaf;
    return name;
  }
  // The folder itself as the *at calls take it (for an unnamed file in it).
  const char* Itself() const { return fd_.get() >= 0 ? "." : path_.c_str(); }

 private:
  std::string path_;
  FileDescriptor fd_;
};

// The temporary file of one save: removed again unless it has been renamed.
class TemporaryFile {
 public:
  TemporaryFile(const SaveFolder& folder, std::string name)
      : folder_(folder), name_(std::move(name)) {}
  ~TemporaryFile() {
    if (!name_.empty()) unlinkat(folder_.at(), name_.c_str(), 0);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  // The file's name as the *at calls of `folder` take it.
  const std::string& name() const { return name_; }
  void Adopt(std::string name) { name_ = std::move(name); }
  void Release() { name_.clear(); }

 private:
  const SaveFolder& folder_;
  std::string name_;
};

ssize_t WriteOnce(int fd, const char* data, std::size_t size) {
  if (NextWriteFails()) {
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

constexpr std::string_view kTemporaryPrefix = ".sbrep-";
constexpr std::string_view kTemporarySuffix = ".tmp";

// A name for a temporary file beside `target`: ".sbrep-<pid>-<n>.tmp". The
// process id lets a later save tell a dead program's left-over from a file a
// running save is using. The name does not repeat the target's, which may
// already be as long as a name can be.
std::string TemporaryName(const SaveFolder& folder) {
  static std::atomic<unsigned> counter{0};
  return folder.Name(std::string(kTemporaryPrefix) + std::to_string(getpid()) + "-" +
                     std::to_string(counter++) + std::string(kTemporarySuffix));
}

// Takes the lock that marks the file of `fd` as in use by this save; 0 or the
// errno. Waits for a clean-up that holds it for the moment it takes to check.
int LockAsOwner(int fd) {
  while (flock(fd, LOCK_EX) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

// True when `fd` is still the file named `name` in `folder`: a clean-up may
// have removed a named file between its creation and its owner's lock.
bool StillNamed(int fd, const SaveFolder& folder, const std::string& name) {
  struct stat opened, named;
  return fstat(fd, &opened) == 0 && opened.st_nlink > 0 &&
         fstatat(folder.at(), name.c_str(), &named, 0) == 0 && named.st_ino == opened.st_ino &&
         named.st_dev == opened.st_dev;
}

// A new named file beside the target, created exclusively with the
// permissions of a file the program would create (0666 less the umask), and
// locked as its save's own.
FileDescriptor CreateNamedTemporary(const SaveFolder& folder, std::string& temporary, int& error) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(folder);
    FileDescriptor fd(
        openat(folder.at(), temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (fd.get() < 0) {
      error = errno;
      if (error != EEXIST) break;
      continue;
    }
    if ((error = LockAsOwner(fd.get())) != 0) {
      unlinkat(folder.at(), temporary.c_str(), 0);
      break;
    }
    if (StillNamed(fd.get(), folder, temporary)) return fd;
  }
  temporary.clear();
  return FileDescriptor();
}

// Gives the unnamed file `fd`, already locked, a temporary name in `folder`;
// 0 or the errno.
//
// By the descriptor itself first (AT_EMPTY_PATH): since Linux 6.10 the process
// that opened the file may do that, and it spares the walk through /proc
// (about 2 µs of a save). Before, it needed a privilege that ordinary users
// lack, and the system answers ENOENT; the process then remembers the refusal
// and goes through /proc, which every kernel with /proc allows. Without /proc
// either, the save names a new file instead (CreateNamedTemporary).
int LinkUnnamed(int fd, const SaveFolder& folder, std::string& temporary) {
  static std::atomic<bool> by_descriptor_refused{false};
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  int error = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    temporary = TemporaryName(folder);
    if (!by_descriptor_refused.load(std::memory_order_relaxed)) {
      if (linkat(fd, "", folder.at(), temporary.c_str(), AT_EMPTY_PATH) == 0) return 0;
      error = errno;
      if (error == EEXIST) continue;
      if (error == ENOENT) by_descriptor_refused.store(true, std::memory_order_relaxed);
    }
    if (linkat(AT_FDCWD, self.c_str(), folder.at(), temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      return 0;
    }
    error = errno;
    if (error != EEXIST) break;
  }
  temporary.clear();
  return error;
}

// ".sbrep-<digits>-<digits>.tmp", the form TemporaryName gives: a file of
// another form is never taken for one of ours.
bool IsTemporaryName(std::string_view name) {
  if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
      name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix ||
      name.substr(name.size() - kTemporarySuffix.size()) != kTemporarySuffix) {
    return false;
  }
  name = name.substr(kTemporaryPrefix.size(),
                     name.size() - kTemporaryPrefix.size() - kTemporarySuffix.size());
  const std::size_t dash = name.find('-');
  const auto digits = [](std::string_view part) {
    return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
  };
  return dash != std::string_view::npos && digits(name.substr(0, dash)) &&
         digits(name.substr(dash + 1));
}

// Removes the temporary files in `folder` that saves killed before their end
// left there: those that no save holds locked. A shared lock is enough to
// tell (it cannot be had while an owner holds its exclusive one) and needs
// only read access. A file whose lock cannot be asked about stays. The folder
// is listed through its descriptor, read from its start once; a folder that
// could not be opened to be read cannot be listed.
void RemoveLeftovers(const SaveFolder& folder) {
  const int at = folder.fd();
  if (at < 0) return;
  alignas(struct dirent64) char entries[1 << 15];
  for (ssize_t filled; (filled = getdents64(at, entries, sizeof entries)) > 0;) {
    for (ssize_t offset = 0; offset < filled;) {
      const auto* entry = reinterpret_cast<const struct dirent64*>(entries + offset);
      offset += entry->d_reclen;
      if (!IsTemporaryName(entry->d_name)) continue;
      const FileDescriptor file(
          openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
      struct stat opened, named;
      if (file.get() < 0 || fstat(file.get(), &opened) != 0 || !S_ISREG(opened.st_mode)) continue;
      if (flock(file.get(), LOCK_SH | LOCK_NB) != 0) continue;  // its save still runs
      // Only the file that was checked, should the name have been taken again since.
      if (fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
          named.st_ino != opened.st_ino || named.st_dev != opened.st_dev) {
        continue;
      }
      unlinkat(at, entry->d_name, 0);
    }
  }
}

// Fails with EFBIG, as the system would, when a file of `size` bytes is more
// than the process may write (ulimit -f); the system would end the process
// with SIGXFSZ instead of failing the write.
int CheckSizeLimit(std::uint64_t size) {
  struct rlimit limit;
  if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 0;
  return size > limit.rlim_cur ? EFBIG : 0;
}

// 0, or the errno of the first write that failed.
int WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  if (lseek(fd, offset, SEEK_SET) != offset) return errno;
  return WriteAll(fd, bytes);
}

// Copies `size` bytes from the start of `from` to the start of `to`; 0 or the
// errno. `size` is the file's size when it was locked: a file that shrinks
// meanwhile fails (EIO) rather than being copied short.
int CopyContent(int from, int to, off_t size) {
  char buffer[1 << 16];
  if (lseek(to, 0, SEEK_SET) != 0) return errno;
  for (off_t done = 0; done < size;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(size - done, sizeof buffer));
    const ssize_t n = pread(from, buffer, want, done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    if (const int error = WriteAll(to, std::string_view(buffer, static_cast<std::size_t>(n)))) {
      return error;
    }
    done += n;
  }
  return 0;
}

// The folder where an in-place save keeps the old content while it writes.
std::string KeepFolder() {
  const char* folder = std::getenv("TMPDIR");
  return folder && *folder ? folder : "/tmp";
}

// The old content of a file written in place, kept in the temporary folder as
// "sbrep-<pid>-<n>-<name>.old" from before the first byte of the file is
// written until its new content is complete: a save killed in between leaves
// the copy to restore the file from. It has its name only once it is complete
// and on the disk. Kept unless Remove() is called.
class KeptCopy {
 public:
  // Copies `size` bytes of `target`; 0 or the errno (nothing is left then).
  int Keep(int target, off_t size, const std::string& target_path) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = KeepFolder();
    std::string name = "sbrep-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-";
    const std::string base = BaseName(target_path);
    // A name too long for the folder loses the target's name, not the copy.
    name += base.size() + name.size() + 4 <= NAME_MAX ? base : std::string("file");
    const std::string path = folder + "/" + name + ".old";
    // Private: the old content may be the user's own.
    FileDescriptor copy(open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
    std::string part;
    if (copy.get() < 0) {  // a file system without unnamed files: a partial name first
      part = path + ".part";
      copy = FileDescriptor(open(part.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
      if (copy.get() < 0) return errno;
    }
    int error = CopyContent(target, copy.get(), size);
    if (error == 0 && fsync(copy.get()) != 0) error = errno;
    if (error == 0) {
      if (part.empty()) {
        const std::string self = "/proc/self/fd/" + std::to_string(copy.get());
        if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
          error = errno;
          if (error == ENOENT &&
              linkat(copy.get(), "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) {
            error = 0;  // no /proc
          }
        }
      } else if (rename(part.c_str(), path.c_str()) != 0) {
        error = errno;
      }
    }
    if (error != 0) {
      if (!part.empty()) unlink(part.c_str());
      return error;
    }
    copy_ = std::move(copy);
    path_ = path;
    return 0;
  }
  int fd() const { return copy_.get(); }
  const std::string& path() const { return path_; }
  void Remove() {
    unlink(path_.c_str());
    path_.clear();
  }

 private:
  FileDescriptor copy_;
  std::string path_;
};

// Writes `bytes` over the existing file `target` itself, for a folder that
// refuses new files. Saves of one file wait for each other (a lock on the
// file). The file keeps its old content until a copy of it is in the
// temporary folder (KeptCopy); should a write fail, the old content is written
// back from that copy, and the copy is removed once the file is whole again.
void WriteInPlace(const std::string& target, const AnsiString& path, std::string_view bytes) {
  FileDescriptor file(
      open(target.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) ThrowSystemError(kFileCannotWrite, kCannotWrite, path, errno);
  struct stat info;
  if (fstat(file.get(), &info) != 0) ThrowSystemError(kFileCannotWrite, kCannotWrite, path, errno);
  if (!S_ISREG(info.st_mode))
    ThrowFileProblem(kFileNotRegular, kCannotWrite, path, kNotARegularFile);
  if (const int error = LockAsOwner(file.get())) {
    ThrowSystemError(kFileCannotWrite, kCannotWrite, path, error);
  }
  ReachSaveStep(SaveStep::kTargetLocked);
  // The size once the saves before this one are done.
  if (fstat(file.get(), &info) != 0) ThrowSystemError(kFileCannotWrite, kCannotWrite, path, errno);
  const off_t old_size = info.st_size;
  const off_t new_size = static_cast<off_t>(bytes.size());
  if (const int error = CheckSizeLimit(static_cast<std::uint64_t>(std::max(old_size, new_size)))) {
    ThrowSystemError(kFileCannotWrite, kCannotWrite, path, error);
  }
  KeptCopy kept;
  if (const int error = kept.Keep(file.get(), old_size, target)) {
    ThrowSystemError(kFileCannotKeepContent, "无法保留文件的原内容", path, error);
  }
  ReachSaveStep(SaveStep::kOldContentKept);
  // The blocks a longer file needs, before any byte of it changes: a full disk
  // then leaves the old content as it was.
  if (new_size > old_size) {
    if (const int error = posix_fallocate(file.get(), 0, new_size)) {
      if (ftruncate(file.get(), old_size) == 0) kept.Remove();
      ThrowSystemError(kFileCannotWrite, kCannotWrite, path, error);
    }
  }
  int error = WriteAllAt(file.get(), bytes, 0);
  if (error == 0) {
    ReachSaveStep(SaveStep::kNewContentWritten);
    if (ftruncate(file.get(), new_size) != 0 || fsync(file.get()) != 0) error = errno;
  }
  if (error == 0) {
    kept.Remove();
    return;
  }
  const bool restored = CopyContent(kept.fd(), file.get(), old_size) == 0 &&
                        ftruncate(file.get(), old_size) == 0 && fsync(file.get()) == 0;
  if (restored) {
    kept.Remove();
    ThrowSystemError(kFileCannotWrite, kCannotWrite, path, error);
  }
  throw Sysutils::EFileError(
      Narrow(kCannotWrite) + Narrow("“") + path + Narrow("”：") + SystemReason(error) +
          Narrow("；原内容保留在“") + Narrow(kept.path()) + Narrow("”"),
      kFileContentKept, {path, AnsiString(std::to_string(error)), Narrow(kept.path())});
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
  std::string target = OsPath(path);
  if (target.empty()) ThrowSystemError(kFileCannotWrite, kCannotWrite, path, ENOENT);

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
    if (S_ISDIR(existing.st_mode)) ThrowSystemError(kFileCannotWrite, kCannotWrite, path, EISDIR);
    // A pipe, a device or a socket (or a link to one) is not a file to put an
    // export in: renaming over it would replace a device node, writing into
    // it would block or be lost.
    if (!S_ISREG(existing.st_mode))
      ThrowFileProblem(kFileNotRegular, kCannotWrite, path, kNotARegularFile);
    // The stand-in for a read-only attribute: no write permission for anyone.
    // (access() cannot tell when the program runs as root.)
    if ((existing.st_mode & 0222) == 0) {
      ThrowFileProblem(kFileReadOnly, kCannotWrite, path, "文件是只读的");
    }
  }
  if (const int error = CheckSizeLimit(bytes.size())) {
    ThrowSystemError(kFileCannotWrite, kCannotWrite, path, error);
  }

  const SaveFolder folder(FolderOf(target));
  const std::string target_name = folder.Name(BaseName(target));
  const auto write_in_place_or_throw = [&](int creation_error) {
    // A folder that refuses new files while the file itself may be written:
    // the file is written in place, as it always could be.
    const bool refused = creation_error == EACCES || creation_error == EPERM;
    if (!refused || !exists || access(target.c_str(), W_OK) != 0) {
      ThrowSystemError(kFileCannotCreate, "无法创建文件", path, creation_error);
    }
    WriteInPlace(target, path, bytes);
  };

  // Fills a new temporary file; a replaced file keeps its permissions, so that a
  // private file stays private.
  const auto fill = [&](int fd) {
    if (exists && fchmod(fd, existing.st_mode & 0777) != 0) {
      ThrowSystemError(kFileCannotWrite, kCannotWrite, path, errno);
    }
    if (const int error = WriteAll(fd, bytes))
      ThrowSystemError(kFileCannotWrite, kCannotWrite, path, error);
  };

  // Unnamed while written, so that nothing is left when the program is killed.
  FileDescriptor file(openat(folder.at(), folder.Itself(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666));
  int error = file.get() < 0 ? errno : 0;
  std::string temporary_path;
  if (file.get() >= 0) {
    fill(file.get());
    // Locked before it has a name, so that no clean-up can take it for a left-over.
    // Without a way to name it (no /proc), the save starts again with a named file.
    if (LockAsOwner(file.get()) != 0 || LinkUnnamed(file.get(), folder, temporary_path) != 0) {
      file = FileDescriptor();
    }
  } else if (error != EOPNOTSUPP && error != EISDIR && error != EINVAL) {
    return write_in_place_or_throw(error);
  }
  TemporaryFile temporary(folder, temporary_path);
  if (file.get() < 0) {  // a file system without unnamed files
    file = CreateNamedTemporary(folder, temporary_path, error);
    if (file.get() < 0) return write_in_place_or_throw(error);
    temporary.Adopt(temporary_path);
    fill(file.get());
  }
  ReachSaveStep(SaveStep::kTemporaryNamed);
  // No fsync: the rename makes the save atomic (a reader sees the old file or
  // the whole new one, and a failure leaves the old one), which is what the
  // export promises. Flushing to the disk would double the cost of an export for
  // a power loss within seconds of it; ext4, Debian's default, already writes a
  // file renamed over another before the rename itself.
  // The lock belongs to the open file, which a duplicate keeps open until the
  // file has its final name; the close that may report a failed write comes
  // before the rename.
  const FileDescriptor lock_keeper(dup(file.get()));
  if (lock_keeper.get() < 0) ThrowSystemError(kFileCannotWrite, kCannotWrite, path, errno);
  if ((error = file.Close()) != 0) ThrowSystemError(kFileCannotWrite, kCannotWrite, path, error);
  if (renameat(folder.at(), temporary.name().c_str(), folder.at(), target_name.c_str()) != 0) {
    ThrowSystemError(kFileCannotReplace, "无法替换文件", path, errno);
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

}  // namespace platform
