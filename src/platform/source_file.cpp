#include "platform/source_file.h"

#include <algorithm>

namespace platform {

std::string ReadBounded(std::size_t expected, std::size_t limit,
                        const std::function<std::size_t(char*, std::size_t)>& read_some) {
  // Room for what the file held when opened and one byte more to see its end;
  // a file that grows meanwhile is read on only up to limit + 1.
  std::string bytes(std::min(expected, limit) + 1, '\0');
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      if (filled > limit) break;
      bytes.resize(std::min(limit + 1, std::max<std::size_t>(filled * 2, 64 * 1024)));
    }
    const std::size_t n = read_some(bytes.data() + filled, bytes.size() - filled);
    if (n == 0) break;
    filled += n;
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace platform
