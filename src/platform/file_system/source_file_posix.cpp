#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/file_system/file_handle_posix.h"
#include "platform/file_system/source_file.h"
#include "platform/shared/failure_codes.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

[[noreturn]] void ThrowReadError(const AnsiString& path, int error) {
  const char* text = strerrordesc_np(error);
  throw Sysutils::EXmlError(
      AnsiFromUtf8("无法读取源文件“") + path + AnsiFromUtf8("”：") +
          AnsiFromUtf8(text ? text : ("errno " + std::to_string(error)).c_str()),
      kSourceCannotRead, {path, AnsiString(std::to_string(error))});
}

// The size a regular file reports (a /proc file reports 0 and holds more).
std::optional<std::uint64_t> RegularFileSize(const struct stat& status) {
  if (!S_ISREG(status.st_mode) || status.st_size < 0) return std::nullopt;
  return static_cast<std::uint64_t>(status.st_size);
}

// Reads the open file `fd` of the size `size` (nothing when unknown).
SourceFileBytes ReadOpenFile(int fd, const AnsiString& path, std::optional<std::uint64_t> size,
                             std::size_t limit) {
  SourceFileBytes result;
  result.size = size;
  if (size && *size > limit) return result;
  result.bytes = ReadBounded(size ? static_cast<std::size_t>(*size) : 0, limit,
                             [&](char* buffer, std::size_t room) {
                               for (;;) {
                                 const ssize_t n = read(fd, buffer, room);
                                 if (n >= 0) return static_cast<std::size_t>(n);
                                 if (errno != EINTR) ThrowReadError(path, errno);
                               }
                             });
  return result;
}

// Room this large or larger starts at a huge page's boundary, and the huge
// pages it fills are asked for (where transparent huge pages are given on
// request, "madvise", as Debian sets them): a fresh block is then filled by
// the read with a fault or two instead of one per 4 KiB page. Blocks of this
// size are fresh more often than not: the C library maps a block of the size
// it was last given back anew, so a process that loads such sources one after
// another faulted in every page of every one (a source of 1 MiB: 256 faults,
// about 0.7 ms on a virtual machine, half of its parse). The block is taken
// from the heap like any other, one huge page larger, so that the heap may
// keep it for the next large source; only the pages the bytes touch take
// memory, at most one huge page more than they hold, and only while the
// source is held.
constexpr std::size_t kHugePage = 2u << 20;
constexpr std::size_t kAlignedRoom = kHugePage / 8;

}  // namespace

char* AllocateSourceRoom(std::size_t bytes, void*& allocation) {
  if (bytes < kAlignedRoom) {
    allocation = std::malloc(bytes);
    if (!allocation) throw std::bad_alloc();
    return static_cast<char*>(allocation);
  }
  const std::size_t huge = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  allocation = std::malloc(huge + kHugePage);
  if (!allocation) throw std::bad_alloc();
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(allocation);
  char* const room = reinterpret_cast<char*>((start + kHugePage - 1) / kHugePage * kHugePage);
  // Without huge pages (another setting, an older system) the room is still
  // good, in small pages.
  madvise(room, huge, MADV_HUGEPAGE);
  return room;
}

void FreeSourceRoom(void* allocation) noexcept { std::free(allocation); }

SourceFile::SourceFile(const AnsiString& path) : path_(path) {
  const std::string os_path = Utf8FromAnsi(path.view());
  // Not waiting for a FIFO's writer, not taking a terminal over: whatever is
  // not a regular file is closed again unread.
  const int fd = open(os_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    // A regular file that cannot be opened is a source that cannot be read,
    // which its read says; anything else is no file at all.
    open_error_ = static_cast<std::uint32_t>(errno);
    struct stat status;
    if (!path.IsEmpty() && stat(os_path.c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      kind_ = Kind::kUnreadable;
    }
    return;
  }
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    return;
  }
  // O_NONBLOCK does not change a regular file's reads; it is left as it is.
  handle_ = fd;
  kind_ = Kind::kRegularFile;
  size_ = RegularFileSize(status);
}

void SourceFile::Close() noexcept {
  if (handle_ >= 0) close(static_cast<int>(handle_));
  handle_ = -1;
}

SourceFileBytes SourceFile::Read(std::size_t limit) {
  switch (kind_) {
    case Kind::kRegularFile:
      return ReadOpenFile(static_cast<int>(handle_), path_, size_, limit);
    case Kind::kUnreadable:
      ThrowReadError(path_, static_cast<int>(open_error_));
    case Kind::kNotAFile:
      break;
  }
  throw std::logic_error("SourceFile::Read: no file to read");
}

SourceFileBytes ReadSourceFile(const AnsiString& path, std::size_t limit) {
  FileDescriptor file(open(Utf8FromAnsi(path.view()).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) ThrowReadError(path, errno);
  struct stat status;
  std::optional<std::uint64_t> size;
  if (fstat(file.get(), &status) == 0) size = RegularFileSize(status);
  return ReadOpenFile(file.get(), path, size, limit);
}

}  // namespace platform
