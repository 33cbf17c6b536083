// Standard input as a person at a terminal types it: what the folder question
// on a terminal reads, in the native library and in the tool on both builds.
#pragma once

#include <optional>
#include <string>

namespace platform {

// True when standard input is an interactive terminal (natively a tty, on
// Windows a console).
bool StdinIsTerminal();

// One line of standard input as UTF-8, without its line break (LF or CR LF);
// nothing at the end of input. Natively the bytes as they come (a terminal
// speaks UTF-8, but they need not be valid); on Windows the console's wide
// input, converted. AnsiFromUtf8Exactly then tells whether the line can be
// used without loss.
std::optional<std::string> ReadInputLine();

}  // namespace platform
