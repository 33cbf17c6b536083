#include "writer/xml_text.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace writer {
namespace {

// The bytes below 0x40 that are written as references: CR, "&", "<" and ">".
// Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so a value is
// escaped byte by byte without decoding it.
constexpr std::uint64_t kEscapedBelow40 =
    std::uint64_t{1} << '\r' | std::uint64_t{1} << '&' | std::uint64_t{1} << '<' |
    std::uint64_t{1} << '>';

char* PutEscaped(char* to, unsigned char c) {
  const std::string_view entity = c == '&'   ? std::string_view("&amp;")
                                  : c == '<' ? std::string_view("&lt;")
                                  : c == '>' ? std::string_view("&gt;")
                                             : std::string_view("&#13;");
  std::memcpy(to, entity.data(), entity.size());
  return to + entity.size();
}

#ifdef __SSE2__
// Bit i set where byte i of the sixteen at `p` is written as a reference.
unsigned EscapedBits(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits = _mm_or_si128(
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<'))),
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r'))));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

}  // namespace

char* PutXmlText(char* to, std::string_view value) {
  const char* from = value.data();
  const char* const end = from + value.size();
#ifdef __SSE2__
  // Sixteen bytes a step (both builds have SSE2): most item names are that
  // long, and few values hold a byte to escape. A step stores all sixteen
  // even where one is escaped, and the reference writes over those after
  // it: the room, five bytes for each byte still to come, always holds them.
  while (end - from >= 16) {
    const unsigned escaped = EscapedBits(from);
    if (escaped == 0) {
      std::memcpy(to, from, 16);
      to += 16;
      from += 16;
      continue;
    }
    const int plain = __builtin_ctz(escaped);
    std::memcpy(to, from, 16);
    to = PutEscaped(to + plain, static_cast<unsigned char>(from[plain]));
    from += plain + 1;
  }
#endif
  for (; from != end; ++from) {
    const auto c = static_cast<unsigned char>(*from);
    if (c >= 0x40 || ((kEscapedBelow40 >> c) & 1) == 0) {
      *to++ = *from;
    } else {
      to = PutEscaped(to, c);
    }
  }
  return to;
}

void AppendXmlText(std::string& out, std::string_view value) {
  // Room for the worst case first; `out` grows geometrically, and the slack
  // is given back at the end.
  const std::size_t at = out.size();
  out.resize(at + value.size() * kMaxXmlTextBytesPerByte);
  char* const end = PutXmlText(out.data() + at, value);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace writer
