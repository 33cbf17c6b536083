// The one read of a source file: opened once, read once, bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

// A source's bytes in memory of their own: room that a read fills, taken
// without being cleared first, or a text made elsewhere (a decoding). A NUL
// follows the bytes, as it follows a std::string's. The parser's text lives
// here until the parse is over.
class SourceBytes {
 public:
  SourceBytes() = default;
  explicit SourceBytes(std::string text) : text_(std::move(text)) {}
  // Room for `capacity` bytes, not cleared; no bytes yet.
  static SourceBytes WithRoom(std::size_t capacity);
  ~SourceBytes();
  SourceBytes(SourceBytes&& other) noexcept;
  SourceBytes& operator=(SourceBytes&& other) noexcept;
  SourceBytes(const SourceBytes&) = delete;
  SourceBytes& operator=(const SourceBytes&) = delete;

  char* data() { return (memory_ ? memory_ : text_.data()) + offset_; }
  const char* data() const { return (memory_ ? memory_ : text_.data()) + offset_; }
  std::size_t size() const { return memory_ ? size_ : text_.size() - offset_; }
  bool empty() const { return size() == 0; }
  // The room's first `size` bytes (at most its capacity) are the bytes.
  void SetSize(std::size_t size);
  // Drops the first `count` bytes (a byte-order mark) without moving the rest.
  void RemovePrefix(std::size_t count) { offset_ += count, size_ -= memory_ ? count : 0; }
  std::string_view view() const { return {data(), size()}; }
  operator std::string_view() const { return view(); }
  friend bool operator==(const SourceBytes& bytes, std::string_view text) {
    return bytes.view() == text;
  }

 private:
  std::string text_;           // a text made elsewhere, without `memory_`
  char* memory_ = nullptr;     // the room, from AllocateSourceRoom
  void* allocation_ = nullptr;  // what the backend gives back for it
  std::size_t capacity_ = 0;   // of the room, not counting the NUL after it
  std::size_t size_ = 0;       // of the bytes in the room, from `offset_`
  std::size_t offset_ = 0;     // the bytes dropped at the start
};

// For SourceBytes, from the backends: room of at least `bytes` bytes, not
// cleared, inside `allocation`, which FreeSourceRoom gives back. Throws
// std::bad_alloc.
char* AllocateSourceRoom(std::size_t bytes, void*& allocation);
void FreeSourceRoom(void* allocation) noexcept;

struct SourceFileBytes {
  // The file's first bytes: all of them, or `limit` + 1 when there are more,
  // however the file grows or is replaced while it is read.
  SourceBytes bytes;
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
SourceBytes ReadBounded(std::size_t expected, std::size_t limit,
                        const std::function<std::size_t(char*, std::size_t)>& read_some);

}  // namespace platform
