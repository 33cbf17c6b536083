#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/user_interface/terminal.h"

namespace platform {

bool StdinIsTerminal() { return isatty(STDIN_FILENO) == 1; }

// stdio rather than iostreams: their start-up alone costs a short-lived process
// a noticeable part of its run.
std::optional<std::string> ReadInputLine() {
  char* buffer = nullptr;
  std::size_t capacity = 0;
  const ssize_t length = getline(&buffer, &capacity, stdin);
  const std::unique_ptr<char, decltype(&std::free)> owned(buffer, &std::free);
  if (length < 0) return std::nullopt;
  std::string line(buffer, static_cast<std::size_t>(length));
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return line;
}

}  // namespace platform
