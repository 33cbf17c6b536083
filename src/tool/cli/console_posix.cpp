// The terminal natively: arguments and output in UTF-8.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "cli/console.h"
#include "cli/messages.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace cli {

namespace {

// A byte that is no UTF-8 would become '?', and a path with it would name
// another file: such text is refused instead. `what` is the message that says
// so, given the text and `position` (an argument's) before it.
AnsiString Exactly(std::string_view utf8, Message what, std::optional<int> position = {}) {
  std::optional<AnsiString> narrow = platform::AnsiFromUtf8Exactly(utf8);
  if (!narrow) {
    const AnsiString shown = platform::AnsiFromUtf8(utf8);
    throw Sysutils::Exception(position ? Text(what, {AnsiString(std::to_string(*position)), shown})
                                       : Text(what, {shown}));
  }
  return *std::move(narrow);
}

}  // namespace

std::vector<AnsiString> NarrowArguments(int argc, char** argv) {
  std::vector<AnsiString> args;
  for (int i = 1; i < argc; ++i) args.push_back(Exactly(argv[i], Message::kArgumentNotUtf8, i));
  return args;
}

void PrintOut(const AnsiString& text) {
  const std::string line = platform::Utf8FromAnsi(text.view()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

void PrintErr(const AnsiString& text) {
  const std::string line = platform::Utf8FromAnsi(text.view()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

void PrintOutWide(std::u16string_view text) { PrintOutUtf8(platform::Utf8FromWide(text)); }

void PrintOutUtf8(std::string_view text) {
  std::string line(text);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
}

bool StdoutShowsAttributes() {
  if (isatty(STDOUT_FILENO) != 1 || std::getenv("NO_COLOR") != nullptr) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

std::optional<AnsiString> ReadLine() {
  const std::optional<std::string> line = platform::ReadInputLine();
  if (!line) return std::nullopt;
  return Exactly(*line, Message::kLineNotUtf8);
}

}  // namespace cli
