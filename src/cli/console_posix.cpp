// The terminal natively: arguments and output in UTF-8.
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "cli/console.h"
#include "platform/text.h"

namespace cli {

// The loop starts at 1, so the program's own name is left out and a call without arguments gives
// an empty list.
std::vector<AnsiString> NarrowArguments(int argc, char** argv) {
  std::vector<AnsiString> args;
  for (int i = 1; i < argc; ++i) args.push_back(platform::AnsiFromUtf8(argv[i]));
  return args;
}

void PrintOut(const AnsiString& text) {
  const std::string line = platform::Utf8FromAnsi(text.view()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stdout);
  // Pushes the line out at once even when stdout is a buffered pipe or file.
  std::fflush(stdout);
}

void PrintErr(const AnsiString& text) {
  const std::string line = platform::Utf8FromAnsi(text.view()) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
}

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

std::optional<AnsiString> ReadLine() {
  std::string line;
  // End of input gives nullopt, whereas an empty line gives an empty string.
  if (!std::getline(std::cin, line)) return std::nullopt;
  // getline removes only the '\n', so a CRLF line would otherwise keep its '\r'.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return platform::AnsiFromUtf8(line);
}

}  // namespace cli
