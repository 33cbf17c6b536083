// The terminal the tool talks to, in the terminal's encoding (natively UTF-8,
// on Windows the console's wide API); the tool itself works in narrow text.
#pragma once

#include <optional>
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

bool StdinIsTerminal();
// One line from standard input without its line break; nothing at end of input.
// Throws Sysutils::Exception when the line cannot be converted without loss.
std::optional<AnsiString> ReadLine();

}  // namespace cli
