// Pieces that the parts of the input side share (xml_source.cpp and the checks
// it runs, the parser's backend): the failures they throw and the limits of
// nesting and names. Internal to the platform layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/shared/failure_codes.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {

using System::AnsiString;

inline constexpr int kMaxElementDepth = 256;
inline constexpr std::size_t kMaxNameLength = 256;

// The failures the input side and the parser share, with their codes and
// arguments (failure_codes.h).
// "源文件“<path>”不是格式正确的XML：第<line>行第<column>列：<reason>"; `code`
// names the reason, `reason_arguments` follow the path, line and column.
Sysutils::EXmlError NotWellFormed(const AnsiString& path, unsigned long line, unsigned long column,
                                  const char* code, const AnsiString& reason,
                                  std::vector<AnsiString> reason_arguments = {});
// "源文件“<path>”的元素嵌套超过256层".
Sysutils::EXmlError TooDeep(const AnsiString& path);
// "源文件“<path>”含有文档类型定义（DOCTYPE），不予处理".
Sysutils::EXmlError Doctype(const AnsiString& path);

}  // namespace platform

namespace platform::xml_source_support {

inline AnsiString Text(const char* utf8) { return AnsiFromUtf8(utf8); }
inline AnsiString Number(std::uint64_t n) { return AnsiString(std::to_string(n)); }
inline AnsiString Source(const AnsiString& path) { return Text("源文件“") + path + Text("”"); }

inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// What ends a name for the markup check: blanks and the characters of markup
// around names.
inline constexpr std::array<bool, 256> kEndsMarkupName = [] {
  std::array<bool, 256> ends{};
  for (const char c : std::string_view(" \t\r\n<>/=\"'&;?"))
    ends[static_cast<unsigned char>(c)] = true;
  return ends;
}();
inline bool EndsMarkupName(char c) { return kEndsMarkupName[static_cast<unsigned char>(c)]; }

// The offset of the first of the bytes `a` and `b` at or after `from`, or the
// text's size when neither comes. Eight bytes are looked at a time: the input
// checks search the whole source this way, and the C library's search of one
// build (the DLL's, under Wine) takes one byte a step. In a word XOR'ed with
// the wanted byte repeated, the lowest byte flagged by the subtraction is the
// first zero byte: a wrong flag can only sit above a true one.
inline std::size_t FindEitherByte(std::string_view text, std::size_t from, char a, char b) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  constexpr std::uint64_t kHighs = 0x8080808080808080ull;
  const std::uint64_t wa = kOnes * static_cast<unsigned char>(a);
  const std::uint64_t wb = kOnes * static_cast<unsigned char>(b);
  const char* const data = text.data();
  std::size_t at = from;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    const std::uint64_t xa = word ^ wa;
    const std::uint64_t xb = word ^ wb;
    const std::uint64_t found = (((xa - kOnes) & ~xa) | ((xb - kOnes) & ~xb)) & kHighs;
    if (found != 0) return at + static_cast<std::size_t>(__builtin_ctzll(found)) / 8;
  }
  for (; at < text.size(); ++at) {
    if (data[at] == a || data[at] == b) return at;
  }
  return text.size();
}
// The same for one byte: the C library's search where it takes many bytes a
// step (natively), the loop above where it does not.
inline std::size_t FindByte(std::string_view text, std::size_t from, char c) {
#ifdef _WIN32
  return FindEitherByte(text, from, c, c);
#else
  if (from >= text.size()) return text.size();
  const void* found = std::memchr(text.data() + from, c, text.size() - from);
  return found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data())
               : text.size();
#endif
}

// Line and column (both from 1, in characters, a CR LF pair one line break, as
// parsers count them) of byte `offset` of a UTF-8 text.
struct Position {
  unsigned long line = 1;
  unsigned long column = 1;
};
inline Position PositionOf(std::string_view utf8, std::size_t offset) {
  Position p;
  for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) {
      ++p.line;
      p.column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++p.column;
    }
  }
  return p;
}

// Throws the not-well-formed failure `code` for the fault at byte `offset` of
// `utf8` (NotWellFormed).
[[noreturn]] inline void ThrowAt(const AnsiString& path, std::string_view utf8, std::size_t offset,
                                 const char* code, const AnsiString& reason,
                                 std::vector<AnsiString> reason_arguments = {}) {
  const Position p = PositionOf(utf8, offset);
  throw NotWellFormed(path, p.line, p.column, code, reason, std::move(reason_arguments));
}

}  // namespace platform::xml_source_support
