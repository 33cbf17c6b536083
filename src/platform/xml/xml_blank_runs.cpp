#include "platform/xml/xml_blank_runs.h"

#include <cstdint>
#include <cstring>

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
#else
constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The top bit of every byte of `x` that is zero, and of no other: no carry
// crosses a byte, so no flag is wrong.
std::uint64_t ZeroBytes(std::uint64_t x) { return ~(((x & kLows) + kLows) | x) & kHighs; }

constexpr std::uint64_t kSpaces = kOnes * ' ';

// Whether all eight bytes of `word` are blanks, most often spaces and line
// feeds, tested first.
bool AllBlank(std::uint64_t word) {
  const std::uint64_t spaces_or_lfs = ZeroBytes(word ^ kSpaces) | ZeroBytes(word ^ (kOnes * '\n'));
  if (spaces_or_lfs == kHighs) return true;
  return (spaces_or_lfs | ZeroBytes(word ^ (kOnes * '\t')) | ZeroBytes(word ^ (kOnes * '\r'))) ==
         kHighs;
}

std::uint64_t WordAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}
#endif

// The end of the blanks from `at` on, and their start where they end at
// `at`, not before `floor`. With SSE2 (the native build), sixteen bytes a
// step; else a word a step, sixteen spaces at once while there are.
std::size_t BlanksEnd(std::string_view text, std::size_t at) {
  const char* const data = text.data();
#ifdef __SSE2__
  for (; text.size() - at >= 16; at += 16) {
    const unsigned blank = BlankBits(data + at);
    if (blank != 0xFFFF) return at + static_cast<std::size_t>(__builtin_ctz(~blank));
  }
#else
  for (;;) {
    while (text.size() - at >= 16 &&
           ((WordAt(data + at) ^ kSpaces) | (WordAt(data + at + 8) ^ kSpaces)) == 0) {
      at += 16;
    }
    if (text.size() - at < 8 || !AllBlank(WordAt(data + at))) break;
    at += 8;
  }
#endif
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

std::size_t BlanksBegin(std::string_view text, std::size_t floor, std::size_t at) {
  const char* const data = text.data();
#ifdef __SSE2__
  for (; at - floor >= 16; at -= 16) {
    const unsigned blank = BlankBits(data + at - 16);
    // The leading zeros of the complement, moved to the top, are the blanks
    // after the last byte that is none.
    if (blank != 0xFFFF) return at - static_cast<std::size_t>(__builtin_clz(~blank << 16));
  }
#else
  while (at - floor >= 8 && AllBlank(WordAt(data + at - 8))) at -= 8;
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
