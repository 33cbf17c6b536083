#include "platform/file_system/source_file.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace platform {
namespace {

// A file larger than its size said (a /proc file says 0) is read on in blocks
// of this size.
constexpr std::size_t kBlockBytes = 64 * 1024;

}  // namespace

SourceBytes SourceBytes::WithRoom(std::size_t capacity) {
  SourceBytes bytes;
  bytes.memory_ = AllocateSourceRoom(capacity + 1, bytes.allocation_);
  bytes.capacity_ = capacity;
  bytes.memory_[0] = '\0';
  return bytes;
}

SourceBytes::~SourceBytes() {
  if (memory_) FreeSourceRoom(allocation_);
}

SourceBytes::SourceBytes(SourceBytes&& other) noexcept
    : text_(std::move(other.text_)),
      memory_(std::exchange(other.memory_, nullptr)),
      allocation_(other.allocation_),
      capacity_(other.capacity_),
      size_(other.size_),
      offset_(std::exchange(other.offset_, 0)) {
  other.text_.clear();
}

SourceBytes& SourceBytes::operator=(SourceBytes&& other) noexcept {
  if (this != &other) {
    if (memory_) FreeSourceRoom(allocation_);
    text_ = std::move(other.text_);
    other.text_.clear();
    memory_ = std::exchange(other.memory_, nullptr);
    allocation_ = other.allocation_;
    capacity_ = other.capacity_;
    size_ = other.size_;
    offset_ = std::exchange(other.offset_, 0);
  }
  return *this;
}

void SourceBytes::SetSize(std::size_t size) {
  size_ = std::min(size, capacity_);
  memory_[size_] = '\0';
}

SourceBytes ReadBounded(std::size_t expected, std::size_t limit,
                        const std::function<std::size_t(char*, std::size_t)>& read_some) {
  // Room for what the file held when opened and one byte more to see its end:
  // a file read whole needs one allocation and one read. A file that reports
  // no size (an empty file, or a /proc file, which says 0 and holds more) is
  // asked for its one byte first, which ends the read of an empty file without
  // a block's allocation, and the rest is read in blocks. The room is not
  // cleared first: the read fills it.
  const std::size_t room = std::min(expected, limit) + 1;
  SourceBytes bytes = SourceBytes::WithRoom(room);
  std::size_t filled = 0;
  while (filled < room) {
    const std::size_t n = read_some(bytes.data() + filled, room - filled);
    if (n == 0) break;
    filled += n;
  }
  bytes.SetSize(filled);
  if (filled < room || filled > limit) return bytes;

  // The rest in blocks of their own, put together once at the end, so that no
  // buffer grows by doubling past what was read, nor past limit + 1 bytes.
  std::vector<SourceBytes> blocks;
  std::size_t total = filled;
  bool ended = false;
  while (!ended && total <= limit) {
    const std::size_t size = std::min(kBlockBytes, limit + 1 - total);
    SourceBytes& block = blocks.emplace_back(SourceBytes::WithRoom(size));
    std::size_t got = 0;
    while (got < size) {
      const std::size_t n = read_some(block.data() + got, size - got);
      if (n == 0) {
        ended = true;
        break;
      }
      got += n;
    }
    block.SetSize(got);
    total += got;
  }
  SourceBytes whole = SourceBytes::WithRoom(total);
  char* end = std::copy_n(bytes.data(), bytes.size(), whole.data());
  for (const SourceBytes& block : blocks) end = std::copy_n(block.data(), block.size(), end);
  whole.SetSize(total);
  return whole;
}

}  // namespace platform

namespace platform {

SourceFile::~SourceFile() { Close(); }

SourceFile::SourceFile(SourceFile&& other) noexcept
    : path_(std::move(other.path_)),
      kind_(other.kind_),
      handle_(other.handle_),
      open_error_(other.open_error_),
      size_(other.size_) {
  other.handle_ = -1;
  other.kind_ = Kind::kNotAFile;
}

SourceFile& SourceFile::operator=(SourceFile&& other) noexcept {
  if (this != &other) {
    Close();
    path_ = std::move(other.path_);
    kind_ = other.kind_;
    handle_ = other.handle_;
    open_error_ = other.open_error_;
    size_ = other.size_;
    other.handle_ = -1;
    other.kind_ = Kind::kNotAFile;
  }
  return *this;
}

}  // namespace platform
