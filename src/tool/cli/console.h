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
// A write that fails is remembered for FinishOutput. On standard error every
// character that would act on the terminal but the line feed is replaced
// (cli::PrintableLines): a reason that quotes a value cannot clear the screen.
void PrintOut(const AnsiString& text);
void PrintErr(const AnsiString& text);

// The exit code once everything is written: `code` when every write to
// standard output and standard error reached it, else 1, with a message on
// standard error when standard output failed (a full disk, /dev/full). A
// reader that has gone away (a closed pipe) is no failure of the tool's.
int FinishOutput(int code);

// The system's reason for `error` (an errno value natively, a Win32 error code
// on Windows) in the user's language where the system has it.
AnsiString SystemReason(int error);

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
