#include "platform/xml/xml_blank_runs.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

#ifdef __SSE2__
// Bit i set where byte i of the sixteen at `p` is a blank.
unsigned BlankBits(const char* p) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const unsigned spaces =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
  if (spaces == 0xFFFF) return spaces;
  const __m128i others =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')),
                                _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'))),
                   _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  return spaces | static_cast<unsigned>(_mm_movemask_epi8(others));
}
#endif

// The end of the blanks from `at` on (BlanksEnd), and the start of those
// that end at `at`, not before `floor` (BlanksBegin): with SSE2 (both builds)
// sixteen bytes a step, elsewhere a byte a step.
std::size_t BlanksEnd(std::string_view text, std::size_t at) {
#ifdef __SSE2__
  for (; text.size() - at >= 16; at += 16) {
    const unsigned blank = BlankBits(text.data() + at);
    if (blank != 0xFFFF) return at + static_cast<std::size_t>(__builtin_ctz(~blank));
  }
#endif
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

std::size_t BlanksBegin(std::string_view text, std::size_t floor, std::size_t at) {
#ifdef __SSE2__
  for (; at - floor >= 16; at -= 16) {
    const unsigned blank = BlankBits(text.data() + at - 16);
    // The leading zeros of the complement, moved to the top, are the blanks
    // after the last byte that is none.
    if (blank != 0xFFFF) return at - static_cast<std::size_t>(__builtin_clz(~blank << 16));
  }
#endif
  while (at > floor && IsBlank(text[at - 1])) --at;
  return at;
}

// Whether the '>' at `at` ends a comment, a processing instruction or a CDATA
// section, as far as the bytes before it tell: the parser would not take a
// run after it for content.
bool EndsOtherMarkup(std::string_view text, std::size_t at) {
  if (at >= 1 && text[at - 1] == '?') return true;
  return at >= 2 && (text[at - 1] == '-' || text[at - 1] == ']') && text[at - 2] == text[at - 1];
}

}  // namespace

BlankRun FindLongBlankRun(std::string_view text, std::size_t from) {
  const std::size_t size = text.size();
  // A run of kLongBlankRun bytes holds a multiple of kLongBlankRun.
  std::size_t probe = (from + kLongBlankRun - 1) / kLongBlankRun * kLongBlankRun;
  while (probe < size) {
    if (!IsBlank(text[probe])) {
      probe += kLongBlankRun;
      continue;
    }
    const std::size_t begin = BlanksBegin(text, from, probe);
    const std::size_t end = BlanksEnd(text, probe + 1);
    if (end - begin >= kLongBlankRun && begin > 0 && text[begin - 1] == '>' &&
        !EndsOtherMarkup(text, begin - 1) && (end == size || text[end] == '<')) {
      return {begin, end};
    }
    probe = (end / kLongBlankRun + 1) * kLongBlankRun;
  }
  return {size, size};
}

}  // namespace platform
