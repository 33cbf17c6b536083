// The terminal on Windows: arguments from the wide command line, output through
// the console's wide API (or as narrow bytes when redirected to a file or pipe).
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <string>

#include "cli/console.h"
#include "cli/messages.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

// Writes `wide` and a line break when `handle` is a console; false when it is
// not (a file or a pipe), nothing written.
bool WriteToConsole(HANDLE handle, std::u16string wide) {
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  wide += u"\r\n";
  DWORD written = 0;
  WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
  return true;
}

// `bytes` and a line break as they are, for a file or a pipe.
void WriteBytes(HANDLE handle, std::string bytes) {
  bytes += "\r\n";
  DWORD written = 0;
  WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

// A character the ANSI code page lacks would become '?', and a path with it
// would name another file: such text is refused instead. `what` is the message
// that says so, given the text and `position` (an argument's) before it.
AnsiString Exactly(const std::u16string& wide, Message what, std::optional<int> position = {}) {
  std::optional<AnsiString> narrow = platform::AnsiFromWideExactly(wide);
  if (!narrow) {
    const AnsiString shown = platform::AnsiFromWide(wide);
    throw Sysutils::Exception(position ? Text(what, {AnsiString(std::to_string(*position)), shown})
                                       : Text(what, {shown}));
  }
  return *std::move(narrow);
}

HANDLE OutputHandle(DWORD which) {
  HANDLE handle = GetStdHandle(which);
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

void Write(DWORD which, const AnsiString& text) {
  HANDLE handle = OutputHandle(which);
  if (!handle) return;
  if (!WriteToConsole(handle, platform::WideFromAnsi(text.view()))) WriteBytes(handle, text.str());
}

}  // namespace

std::vector<AnsiString> NarrowArguments(int /*argc*/, char** /*argv*/) {
  std::vector<AnsiString> args;
  int count = 0;
  LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  // Copied out first, so that the list is freed before a refusal throws.
  std::vector<std::u16string> words;
  for (int i = 1; i < count; ++i) words.emplace_back(reinterpret_cast<const char16_t*>(wide[i]));
  LocalFree(wide);
  for (std::size_t i = 0; i < words.size(); ++i) {
    args.push_back(Exactly(words[i], Message::kArgumentNotAnsi, static_cast<int>(i) + 1));
  }
  return args;
}

void PrintOut(const AnsiString& text) { Write(STD_OUTPUT_HANDLE, text); }

void PrintErr(const AnsiString& text) { Write(STD_ERROR_HANDLE, text); }

void PrintOutWide(std::u16string_view text) {
  HANDLE handle = OutputHandle(STD_OUTPUT_HANDLE);
  if (!handle) return;
  if (!WriteToConsole(handle, std::u16string(text))) {
    WriteBytes(handle, platform::AnsiFromWide(text).str());
  }
}

void PrintOutUtf8(std::string_view text) {
  HANDLE handle = OutputHandle(STD_OUTPUT_HANDLE);
  if (!handle) return;
  if (!WriteToConsole(handle, platform::WideFromUtf8(text))) WriteBytes(handle, std::string(text));
}

// The classic console shows escape sequences as text; tables go out plain.
bool StdoutShowsAttributes() { return false; }

std::optional<AnsiString> ReadLine() {
  const std::optional<std::string> line = platform::ReadInputLine();
  if (!line) return std::nullopt;
  return Exactly(platform::WideFromUtf8(*line), Message::kLineNotAnsi);
}

}  // namespace cli
