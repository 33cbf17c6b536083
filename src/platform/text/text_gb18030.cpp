// Text conversions of the native build: narrow text is GB18030 (the same bytes as
// code page 936 for every text the module has, and able to hold any file name),
// converted with the module's own GB18030 tables (gb18030.h), so that no process
// loads the C library's converter modules. Faulty input comes out as it did
// from the C library's converter, which the tests compare with: each byte that
// begins no character becomes one replacement, and a sequence cut short by the
// end of the text one replacement for all of it. UTF-8 <-> UTF-16 is
// text_unicode.cpp's, shared with the Windows build.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text/gb18030.h"
#include "platform/text/text.h"

namespace platform {
namespace {

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr char kNarrowReplacement = '?';

// GB18030 and UTF-8 both keep ASCII as it is; most values the module handles are
// digits, so they need no conversion at all.
bool IsAscii(std::string_view bytes) {
  for (const char c : bytes) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The UTF-8 sequence at the start of `s`, read as the C library reads it: a
// lead byte 0xC2 to 0xF7 and its continuation bytes, neither overlong nor a
// surrogate (a code point beyond U+10FFFF is left to the encoder to refuse). Length 0 for a faulty
// byte; `cut` when the text ends inside an otherwise sound sequence.
struct Utf8Sequence {
  char32_t code_point = 0;
  std::size_t length = 0;
  bool cut = false;
};
Utf8Sequence ReadUtf8(std::string_view s) {
  const unsigned char lead = static_cast<unsigned char>(s[0]);
  std::size_t length;
  char32_t c;
  if (lead >= 0xC2 && lead < 0xE0) {
    length = 2, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07;
  } else if (lead >= 0xF8 && lead <= 0xFD) {
    // The leads of the five- and six-byte forms UTF-8 once had: never a
    // character, but their end is awaited as one.
    length = lead < 0xFC ? 5 : 6, c = 0x110000;
  } else {
    return {};
  }
  if (s.size() < length) {
    for (std::size_t i = 1; i < s.size(); ++i) {
      if (!IsContinuation(static_cast<unsigned char>(s[i]))) return {};
    }
    return {0, 0, true};
  }
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    if (!IsContinuation(b)) return {};
    c = (c << 6) | (b & 0x3F);
  }
  if (length > 4 || (length > 2 && (c >> (5 * length - 4)) == 0) || (c >= 0xD800 && c <= 0xDFFF)) {
    return {};
  }
  return {c, length};
}

}  // namespace

// Narrow <-> wide goes through UTF-8, where the rules for faulty text live.
std::u16string WideFromAnsi(std::string_view narrow) {
  if (IsAscii(narrow)) return std::u16string(narrow.begin(), narrow.end());
  return WideFromUtf8(Utf8FromAnsi(narrow));
}

AnsiString AnsiFromWide(std::u16string_view wide) {
  // GB18030 holds every character; only a lone surrogate has no narrow form, and
  // it becomes '?' like anything narrow text cannot hold.
  std::u16string paired;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = wide[i];
    const bool pair = IsHighSurrogate(c) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1]);
    if (pair) {
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      if (paired.empty()) paired.assign(wide);
      paired[i] = u'?';
    }
  }
  std::string utf8 = Utf8FromWide(paired.empty() ? wide : std::u16string_view(paired));
  if (IsAscii(utf8)) return AnsiString(std::move(utf8));
  return AnsiFromUtf8(utf8);
}

AnsiString AnsiFromUtf8(std::string_view utf8) {
  if (IsAscii(utf8)) return AnsiString(utf8);
  std::string narrow;
  narrow.reserve(utf8.size() + 4);
  for (std::size_t at = 0; at < utf8.size();) {
    const unsigned char b = static_cast<unsigned char>(utf8[at]);
    if (b < 0x80) {
      narrow += static_cast<char>(b);
      ++at;
      continue;
    }
    const Utf8Sequence sequence = ReadUtf8(utf8.substr(at));
    if (sequence.cut) {
      narrow += kNarrowReplacement;
      break;
    }
    // A faulty byte, or a character GB18030 does not map: one replacement for
    // its first byte, and the rest is read anew.
    if (sequence.length == 0 || !AppendGb18030(narrow, sequence.code_point)) {
      narrow += kNarrowReplacement;
      ++at;
      continue;
    }
    at += sequence.length;
  }
  return AnsiString(std::move(narrow));
}

std::string Utf8FromAnsi(std::string_view narrow) {
  if (IsAscii(narrow)) return std::string(narrow);
  std::string utf8;
  utf8.reserve(narrow.size() * 3 / 2 + 4);
  for (std::size_t at = 0; at < narrow.size();) {
    // A run of ASCII (the Latin parts of key paths and file names) as it is.
    std::size_t ascii = at;
    while (ascii < narrow.size() && static_cast<unsigned char>(narrow[ascii]) < 0x80) ++ascii;
    if (ascii > at) {
      utf8.append(narrow, at, ascii - at);
      at = ascii;
      continue;
    }
    const std::string_view rest = narrow.substr(at);
    const Gb18030Character c = DecodeGb18030(rest);
    if (c.length > 0) {
      AppendUtf8(utf8, c.code_point);
      at += c.length;
    } else if (EndsInsideGb18030Sequence(rest)) {
      utf8 += kUtf8Replacement;
      break;
    } else {
      utf8 += kUtf8Replacement;
      ++at;
    }
  }
  return utf8;
}

}  // namespace platform
