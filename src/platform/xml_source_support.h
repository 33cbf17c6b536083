// Pieces that the parts of the input side share (xml_source.cpp and the checks
// it runs). Internal to the platform layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text.h"
#include "platform/xml_source.h"
#include "sbrep/sysutils.h"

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

// Throws the not-well-formed text for the fault at byte `offset` of `utf8`.
[[noreturn]] inline void ThrowAt(const AnsiString& path, std::string_view utf8, std::size_t offset,
                                 const AnsiString& reason) {
  const Position p = PositionOf(utf8, offset);
  throw Sysutils::EXmlError(NotWellFormedText(path, p.line, p.column, reason));
}

}  // namespace platform::xml_source_support
