// The characters an XML 1.0 document may hold, for the input side's check of a
// source and the writer's check of the values it puts into a document.
#pragma once

#include <string>

namespace platform {

// True for the characters XML 1.0 allows: tab, line feed, carriage return, and
// U+0020 to U+10FFFF but the surrogates, U+FFFE and U+FFFF.
inline bool IsXmlCharacter(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// "U+0001": how a failure text names a character.
std::string CodePointName(char32_t c);

}  // namespace platform
