#include "platform/xml/xml_text_check.h"

#include <cstdint>
#include <cstring>

#include "platform/text/gb18030.h"
#include "platform/xml/xml_characters.h"
#include "platform/xml/xml_source_support.h"

namespace platform {
namespace {

using namespace xml_source_support;

// The code point of the UTF-8 sequence at `at` and its length, or length 0 for
// a malformed, overlong, surrogate or cut-short sequence.
struct Decoded {
  char32_t c = 0;
  std::size_t length = 0;
};
Decoded DecodeUtf8(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) -> unsigned {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u;
  };
  const unsigned b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {c, length};
}

}  // namespace

std::string Utf16ToUtf8(const AnsiString& path, std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  const auto unit = [&](std::size_t i) -> char32_t {
    const unsigned a = static_cast<unsigned char>(bytes[i]);
    const unsigned b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      ThrowAt(path, out, out.size(), kXmlBadUtf16, Text("字节序列不符合UTF-16编码"));
    }
    AppendUtf8(out, c);
  }
  if (i < bytes.size()) {
    ThrowAt(path, out, out.size(), kXmlOddUtf16, Text("UTF-16文本的字节数为奇数"));
  }
  return out;
}

std::string Gb18030ToUtf8(const AnsiString& path, std::string_view bytes, std::string_view name) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  for (std::size_t at = 0; at < bytes.size();) {
    const Gb18030Character c = DecodeGb18030(bytes.substr(at));
    if (c.length == 0) {
      ThrowAt(path, out, out.size(), kXmlBadDeclaredBytes,
              Text("字节序列不符合所声明的编码“") + AnsiString(std::string(name)) + Text("”"),
              {AnsiString(std::string(name))});
    }
    AppendUtf8(out, c.code_point);
    at += c.length;
  }
  return out;
}

namespace {

// Whether the eight bytes at `p` are all printable ASCII (0x20 to 0x7F): a
// byte below 0x20 borrows in the subtraction and sets its top bit, a byte
// from 0x80 has it set already. A borrow can only follow such a byte, so the
// answer is exact.
bool EightPrintableAscii(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return (((word - 0x2020202020202020ull) | word) & 0x8080808080808080ull) == 0;
}

}  // namespace

void CheckXmlCharacters(const AnsiString& path, std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    // Most of a filing is printable ASCII and line breaks.
    if (utf8.size() - at >= 8 && EightPrintableAscii(utf8.data() + at)) {
      at += 8;
      continue;
    }
    const unsigned char b = static_cast<unsigned char>(utf8[at]);
    if ((b >= 0x20 && b < 0x80) || b == '\n' || b == '\r' || b == '\t') {
      ++at;
      continue;
    }
    const Decoded d = DecodeUtf8(utf8, at);
    if (d.length == 0) ThrowAt(path, utf8, at, kXmlBadUtf8, Text("字节序列不符合UTF-8编码"));
    if (!IsXmlCharacter(d.c)) {
      ThrowAt(path, utf8, at, kXmlCharacterNotAllowed,
              Text("不允许的字符") + AnsiString(CodePointName(d.c)),
              {AnsiString(CodePointName(d.c))});
    }
    at += d.length;
  }
  if (utf8.starts_with("\xEF\xBB\xBF")) {
    ThrowAt(path, utf8, 0, kXmlExtraByteOrderMark, Text("开头有多余的字节顺序标记"));
  }
}

}  // namespace platform
