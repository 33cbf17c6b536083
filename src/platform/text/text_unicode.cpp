// UTF-8 <-> UTF-16, the same on both builds: it runs on every value of the XML
// model and of the output document, and malformed input must come out alike
// (the system decoders differ in how many replacements they put).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace platform {
namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

}  // namespace

char* PutUtf8FromWide(char* to, std::u16string_view wide) {
  const auto put = [&](char32_t byte) { *to++ = static_cast<char>(byte); };
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t c = wide[i];
    if (c < 0x80) {
      put(c);
      continue;
    }
    if (IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (wide[++i] - 0xDC00);
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      c = kReplacementCharacter;  // a surrogate without its partner
    }
    if (c < 0x800) {
      put(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      put(0xE0 | (c >> 12));
      put(0x80 | ((c >> 6) & 0x3F));
    } else {
      put(0xF0 | (c >> 18));
      put(0x80 | ((c >> 12) & 0x3F));
      put(0x80 | ((c >> 6) & 0x3F));
    }
    put(0x80 | (c & 0x3F));
  }
  return to;
}

void AppendUtf8FromWide(std::string& out, std::u16string_view wide) {
  // Room for the worst case first, so that the conversion only stores.
  const std::size_t at = out.size();
  out.resize(at + wide.size() * kMaxUtf8BytesPerUnit);
  char* const end = PutUtf8FromWide(out.data() + at, wide);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string Utf8FromWide(std::u16string_view wide) {
  std::string out;
  AppendUtf8FromWide(out, wide);
  return out;
}

// A malformed sequence becomes one U+FFFD per maximal invalid subpart (the
// practice the Unicode standard recommends), so that the text after it survives.
void AppendWideFromUtf8(std::u16string& out, std::string_view utf8) {
  // No byte makes more than one UTF-16 unit (four bytes make two), so room for
  // one unit per byte is enough and the loop only stores.
  const std::size_t at = out.size();
  out.resize(at + utf8.size());
  char16_t* const begin = out.data();
  char16_t* to = begin + at;
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      // Numbers and names: eight ASCII bytes widened at a time.
      std::uint64_t word;
      if (i + 8 <= utf8.size() &&
          (std::memcpy(&word, utf8.data() + i, 8), (word & kHighBits) == 0)) {
        for (int k = 0; k < 8; ++k) to[k] = static_cast<unsigned char>(utf8[i + k]);
        to += 8;
        i += 8;
        continue;
      }
      *to++ = lead;
      ++i;
      continue;
    }
    // Chinese text is three-byte sequences below U+D800 or above U+DFFF: taken
    // whole when both continuation bytes are in range (E0 needs its second
    // byte from A0, ED up to 9F); anything else goes the careful way below.
    if ((lead & 0xF0) == 0xE0 && i + 2 < utf8.size()) {
      const unsigned char second = byte(i + 1);
      const unsigned char third = byte(i + 2);
      const bool second_fits = lead == 0xE0   ? second >= 0xA0 && second <= 0xBF
                               : lead == 0xED ? second >= 0x80 && second <= 0x9F
                                              : (second & 0xC0) == 0x80;
      if (second_fits && (third & 0xC0) == 0x80) {
        *to++ = static_cast<char16_t>((lead & 0x0F) << 12 | (second & 0x3F) << 6 | (third & 0x3F));
        i += 3;
        continue;
      }
    }
    std::size_t length;
    char32_t c;
    unsigned char min_second = 0x80, max_second = 0xBF;  // rules out overlongs and surrogates
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      c = lead & 0x0F;
      if (lead == 0xE0) min_second = 0xA0;
      if (lead == 0xED) max_second = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      c = lead & 0x07;
      if (lead == 0xF0) min_second = 0x90;
      if (lead == 0xF4) max_second = 0x8F;
    } else {
      *to++ = kReplacementCharacter;
      ++i;
      continue;
    }
    std::size_t k = 1;
    for (; k < length && i + k < utf8.size(); ++k) {
      const unsigned char next = byte(i + k);
      const unsigned char low = k == 1 ? min_second : 0x80;
      const unsigned char high = k == 1 ? max_second : 0xBF;
      if (next < low || next > high) break;
      c = (c << 6) | (next & 0x3F);
    }
    i += k;
    if (k < length) {
      *to++ = kReplacementCharacter;
    } else if (c >= 0x10000) {
      *to++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *to++ = static_cast<char16_t>(c);
    }
  }
  out.resize(static_cast<std::size_t>(to - begin));
}

std::u16string WideFromUtf8(std::string_view utf8) {
  std::u16string out;
  AppendWideFromUtf8(out, utf8);
  return out;
}

bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace platform
