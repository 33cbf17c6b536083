// How many terminal columns a text takes: the same answer on both builds, so
// that tables line up alike in a Linux terminal and a Windows console.
#pragma once

#include <string_view>

namespace cli {

// Columns taken by `text` (UTF-16): two for an East Asian Wide or Fullwidth
// character (CJK ideographs, kana, Hangul, full-width forms and punctuation),
// none for a combining mark, a zero-width character or a control character,
// one for every other character. A lone surrogate counts as one column.
int DisplayWidth(std::u16string_view text);

}  // namespace cli
