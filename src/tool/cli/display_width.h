// How text from a file or an argument reaches a terminal: which characters
// are shown escaped, and how many columns the rest takes. The same answer on
// both builds, so that tables line up alike in a Linux terminal and a Windows
// console.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// Columns taken by `text` (UTF-16) as terminals draw it: two for an East Asian
// Wide or Fullwidth character (CJK ideographs, kana, Hangul, full-width forms,
// the emoji that terminals draw wide), none for a combining mark, a format
// character or a control character, one for every other character. A lone
// surrogate counts as one column.
int DisplayWidth(std::u16string_view text);

// `text` with every character that would act on the terminal instead of being
// shown replaced by U+FFFD: C0 and C1 controls and DEL (cursor movement, screen
// clearing, line breaks inside a row), and the format characters (Unicode
// category Cf, the line and paragraph separators), among them the
// bidirectional controls that would show the rest of a line reversed.
std::u16string Printable(std::u16string text);

// Printable, for a narrow text of several lines: its line feeds are kept.
std::u16string PrintableLines(std::u16string_view text);

}  // namespace cli
