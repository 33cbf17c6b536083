#include "platform/xml/xml_blank_runs.h"

#include <cstdint>
#include <cstring>

namespace platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

constexpr std::uint64_t kOnes = 0x0101010101010101ull;
constexpr std::uint64_t kLows = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The top bit of every byte of `x` that is zero, and of no other: no carry
// crosses a byte, so no flag is wrong.
std::uint64_t ZeroBytes(std::uint64_t x) { return ~(((x & kLows) + kLows) | x) & kHighs; }

// Whether all eight bytes of `word` are blanks. Padding is mostly spaces: a
// word of spaces is one comparison.
bool AllBlank(std::uint64_t word) {
  if (word == kOnes * ' ') return true;
  return (ZeroBytes(word ^ (kOnes * ' ')) | ZeroBytes(word ^ (kOnes * '\n')) |
          ZeroBytes(word ^ (kOnes * '\t')) | ZeroBytes(word ^ (kOnes * '\r'))) == kHighs;
}

std::uint64_t WordAt(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return word;
}

// The end of the blanks from `at` on.
std::size_t BlanksEnd(std::string_view text, std::size_t at) {
  while (text.size() - at >= 8 && AllBlank(WordAt(text.data() + at))) at += 8;
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

// The start of the blanks that end at `at`, not before `floor`.
std::size_t BlanksBegin(std::string_view text, std::size_t floor, std::size_t at) {
  while (at - floor >= 8 && AllBlank(WordAt(text.data() + at - 8))) at -= 8;
  while (at > floor && IsBlank(text[at - 1])) --at;
  return at;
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
        (end == size || text[end] == '<')) {
      return {begin, end};
    }
    probe = (end / kLongBlankRun + 1) * kLongBlankRun;
  }
  return {size, size};
}

}  // namespace platform
