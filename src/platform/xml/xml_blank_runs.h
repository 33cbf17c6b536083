// Long runs of blanks in a text about to be parsed, for a parse that hands the
// parser the text around them and not the runs themselves where the tree would
// drop them anyway (xml_document_expat.cpp). A source padded with whitespace
// between its elements is tokenized byte by byte otherwise, which costs more
// than everything else in it.
#pragma once

#include <cstddef>
#include <string_view>

namespace platform {

// The shortest run passed over. Stopping and starting the parser around a run
// costs about as much as its own pass over 50 blanks (bench/README.md); runs
// from a few times that on are passed over. The typical filing, whose
// indentation is far shorter, costs a look at a few dozen of its bytes.
inline constexpr std::size_t kLongBlankRun = 256;

// Bytes [begin, end) of a text.
struct BlankRun {
  std::size_t begin;
  std::size_t end;
};

// The first run in text[from, size) of at least kLongBlankRun blanks (space,
// tab, LF, CR; no other byte) that follows a '>' and is followed by a '<' or
// by the end of the text; {size, size} when there is none. Only every
// kLongBlankRun-th byte is looked at until one is blank, so that a text
// without such a run costs a pass over a small part of its bytes. Whether the
// '>' ends a tag is for the parser to tell.
BlankRun FindLongBlankRun(std::string_view text, std::size_t from);

}  // namespace platform
