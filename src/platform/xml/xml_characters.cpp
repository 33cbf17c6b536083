/*
 * Formats a code point as U+ and at least four uppercase hex digits.
 */
#include "platform/xml/xml_characters.h"

#include <cstdio>

namespace platform {

std::string CodePointName(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace platform
