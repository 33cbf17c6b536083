// Exact conversions on top of each backend's lenient ones: a text converted
// without loss converts back to itself, and every replacement the lenient
// conversion puts in breaks that round trip. One rule for both builds.
#include "platform/text/text.h"

namespace platform {

std::optional<AnsiString> AnsiFromUtf8Exactly(std::string_view utf8) {
  AnsiString narrow = AnsiFromUtf8(utf8);
  if (Utf8FromAnsi(narrow.view()) != utf8) return std::nullopt;
  return narrow;
}

std::optional<AnsiString> AnsiFromWideExactly(std::u16string_view wide) {
  AnsiString narrow = AnsiFromWide(wide);
  if (WideFromAnsi(narrow.view()) != wide) return std::nullopt;
  return narrow;
}

}  // namespace platform
