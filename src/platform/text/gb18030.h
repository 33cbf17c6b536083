// GB18030, the Chinese national character set, decoded and encoded by the
// module itself so that both builds read it alike: Windows installations (and
// Wine) may lack its code page 54936. GB18030 holds GBK and GB2312, so sources
// declared in any of the three are decoded here; natively it is also the
// narrow text, converted here both ways (text_gb18030.cpp).
#pragma once

#include <cstddef>
#include <string>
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

// True when `bytes` is cut short inside a sequence that its first bytes begin:
// one lead byte (0x81 to 0xFE) alone, or a lead byte and a digit (the start of
// a four-byte sequence) with fewer than four bytes. The C library's converter
// treats such an end as one incomplete sequence rather than as faulty bytes.
bool EndsInsideGb18030Sequence(std::string_view bytes);

// Appends the GB18030 bytes of `code_point` to `out` and returns true; returns
// false, appending nothing, for a code point GB18030 does not map (a
// surrogate, one beyond U+10FFFF, a few private-use ones). The mapping is the
// inverse of DecodeGb18030's and, where a character has a two-byte and a
// four-byte form, the two-byte one, as the C library's converter chooses.
bool AppendGb18030(std::string& out, char32_t code_point);

}  // namespace platform
