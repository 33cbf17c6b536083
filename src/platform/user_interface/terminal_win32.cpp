#include <windows.h>

#include <string>

#include "platform/text/text.h"
#include "platform/user_interface/terminal.h"

namespace platform {

bool StdinIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// The console's wide input keeps every character the user typed, whatever the
// code page; without a console there is nothing to read.
std::optional<std::string> ReadInputLine() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  std::u16string line;
  wchar_t c = 0;
  DWORD read = 0;
  while (ReadConsoleW(input, &c, 1, &read, nullptr) && read == 1) {
    if (c == L'\n') return Utf8FromWide(line);
    if (c != L'\r') line.push_back(static_cast<char16_t>(c));
  }
  if (line.empty()) return std::nullopt;
  return Utf8FromWide(line);
}

}  // namespace platform
