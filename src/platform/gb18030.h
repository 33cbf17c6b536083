// GB18030, the Chinese national character set, decoded by the module itself so
// that both builds read it alike: Windows installations (and Wine) may lack its
// code page 54936. GB18030 holds GBK and GB2312, so sources declared in any of
// the three are decoded here.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

struct Gb18030Character {
  char32_t code_point = 0;
  // 1, 2 or 4 bytes; 0 when the bytes at the start are no GB18030 character:
  // an undefined sequence, or one that the end of the input cuts short.
  std::size_t length = 0;
};

// The character that `bytes` begins with. An empty input gives length 0.
// The mapping is the C library's iconv GB18030 converter's (the tables are
// generated from it by gb18030_table.py).
Gb18030Character DecodeGb18030(std::string_view bytes);

}  // namespace platform
