// The terminal the tool talks to, in the terminal's encoding (natively UTF-8,
// on Windows the console's wide API); the tool itself works in narrow text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sbrep/system.h"

namespace cli {

using System::AnsiString;

// The process's arguments after the program name, as narrow text. Throws
// Sysutils::Exception naming the first argument that cannot be converted
// without loss (natively: not valid UTF-8), so that no path or value is
// silently changed on its way in.
std::vector<AnsiString> NarrowArguments(int argc, char** argv);

// Write `text` followed by a line break to standard output / standard error.
void PrintOut(const AnsiString& text);
void PrintErr(const AnsiString& text);

// Standard output in the terminal's encoding: `text` (UTF-16) and a line break,
// on a console through its wide API, else as narrow text (natively UTF-8, on
// Windows the ANSI code page). Nothing of a value is lost to the narrow
// conversion on a console.
void PrintOutWide(std::u16string_view text);
// `text` (UTF-8) and a line break on standard output as UTF-8 bytes whatever the
// terminal's encoding (a Windows console gets it through its wide API): for
// output that scripts read, such as JSON.
void PrintOutUtf8(std::string_view text);

// True when standard output is a terminal that shows text attributes (bold):
// never for a file or a pipe, nor where NO_COLOR is set or TERM is "dumb".
bool StdoutShowsAttributes();
// One line from standard input (platform::ReadInputLine) as narrow text; nothing
// at the end of input. Throws Sysutils::Exception when the line cannot be
// converted without loss.
std::optional<AnsiString> ReadLine();

}  // namespace cli
