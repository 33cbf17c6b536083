// The blanks that statements leave around their texts (a value is taken over
// unchanged, line breaks of an indented file included): ignored wherever a
// line number or an amount is read.
#pragma once

#include <string>
#include <string_view>

namespace arithmetic {

inline bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

inline std::u16string_view WithoutBlanksAround(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace arithmetic
