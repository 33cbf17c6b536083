// The one read of a source file: opened once, read once, bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

struct SourceFileBytes {
  // The file's first bytes: all of them, or `limit` + 1 when there are more,
  // however the file grows or is replaced while it is read.
  std::string bytes;
  // The size the system reports for the opened file, where it reports one. When
  // it exceeds the limit nothing is read and `bytes` is empty.
  std::optional<std::uint64_t> size;
};

// A source file opened to be looked at first and read later: the check of what
// the path names and the read are made on the same open file, so that a file
// replaced or removed in between is still the one that was checked, and the
// path is looked up once. The open never waits (a FIFO or a device does not
// block it). The file stays open, shared for reading only, until the object
// goes.
class SourceFile {
 public:
  // What the open found at the path.
  enum class Kind {
    kRegularFile,  // a regular file, open
    kNotAFile,     // nothing, a folder, a FIFO, a device: nothing to read
    kUnreadable,   // a regular file that could not be opened (no access, locked)
  };

  // Opens the file at `path`; it throws nothing: what went wrong is kept for
  // kind() and Read().
  explicit SourceFile(const AnsiString& path);
  ~SourceFile();
  SourceFile(SourceFile&& other) noexcept;
  SourceFile& operator=(SourceFile&& other) noexcept;
  SourceFile(const SourceFile&) = delete;
  SourceFile& operator=(const SourceFile&) = delete;

  Kind kind() const { return kind_; }
  const AnsiString& path() const { return path_; }

  // Reads the file as ReadSourceFile does, from where it was opened. Throws
  // Sysutils::EXmlError "无法读取源文件“<path>”：<the system's reason>" when it
  // cannot be read, for kUnreadable the reason its open failed. Not for
  // kNotAFile (a std::logic_error).
  SourceFileBytes Read(std::size_t limit);

 private:
  void Close() noexcept;

  AnsiString path_;
  Kind kind_ = Kind::kNotAFile;
  // The backend's descriptor or handle; -1 when none is open (which is also
  // INVALID_HANDLE_VALUE).
  std::intptr_t handle_ = -1;
  // Why the open failed (errno or GetLastError()), for kUnreadable.
  std::uint32_t open_error_ = 0;
  // The size the open found, where the backend takes it there.
  std::optional<std::uint64_t> size_;
};

// Reads the file at `path`. Throws Sysutils::EXmlError
// "无法读取源文件“<path>”：<the system's reason>" when it cannot be opened or read
// (a folder, a missing file, no access).
SourceFileBytes ReadSourceFile(const AnsiString& path, std::size_t limit);

// For the backends: reads through `read_some(buffer, room)` (the number of bytes
// it read, 0 at the end; it throws on failure) at most `limit` + 1 bytes,
// starting with room for `expected` + 1 so that a file read whole needs one
// allocation. What a file holds beyond `expected` (a /proc file reports size 0)
// is read in blocks, and the bytes come back with no more room than they take.
std::string ReadBounded(std::size_t expected, std::size_t limit,
                        const std::function<std::size_t(char*, std::size_t)>& read_some);

}  // namespace platform
