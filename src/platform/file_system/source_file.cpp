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

std::string ReadBounded(std::size_t expected, std::size_t limit,
                        const std::function<std::size_t(char*, std::size_t)>& read_some) {
  // Room for what the file held when opened and one byte more to see its end:
  // a file read whole needs one allocation and one read. A file that reports
  // no size (an empty file, or a /proc file, which says 0 and holds more) is
  // asked for its one byte first, which ends the read of an empty file without
  // a block's allocation, and the rest is read in blocks.
  std::string bytes(std::min(expected, limit) + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const std::size_t n = read_some(bytes.data() + filled, bytes.size() - filled);
    if (n == 0) {
      bytes.resize(filled);
      return bytes;
    }
    filled += n;
  }
  if (filled > limit) return bytes;

  // The rest in blocks of their own, put together once at the end, so that no
  // buffer grows by doubling past what was read, nor past limit + 1 bytes.
  std::vector<std::string> blocks;
  std::size_t total = filled;
  bool ended = false;
  while (!ended && total <= limit) {
    std::string& block = blocks.emplace_back(std::min(kBlockBytes, limit + 1 - total), '\0');
    std::size_t got = 0;
    while (got < block.size()) {
      const std::size_t n = read_some(block.data() + got, block.size() - got);
      if (n == 0) {
        ended = true;
        break;
      }
      got += n;
    }
    block.resize(got);
    total += got;
  }
  std::string whole;
  whole.reserve(total);
  whole.append(bytes);
  for (const std::string& block : blocks) whole.append(block);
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
