// The terminal on Windows: arguments from the wide command line, output through
// the console's wide API (or as narrow bytes when redirected to a file or pipe).
#include <windows.h>
// shellapi.h needs the types of windows.h.
#include <shellapi.h>

#include <string>

#include "cli/console.h"
#include "cli/display_width.h"
#include "cli/messages.h"
#include "platform/user_interface/terminal.h"
#include "platform/text/text.h"
#include "platform/shared/win32_support.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

// The first failed write of each stream: its Win32 error code.
DWORD stdout_error = 0;
DWORD stderr_error = 0;

DWORD& ErrorOf(HANDLE handle) {
  return handle == GetStdHandle(STD_ERROR_HANDLE) ? stderr_error : stdout_error;
}

void Failed(HANDLE handle) {
  DWORD& error = ErrorOf(handle);
  if (error == 0) error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
}

// Writes `wide` and a line break when `handle` is a console; false when it is
// not (a file or a pipe), nothing written.
bool WriteToConsole(HANDLE handle, std::u16string wide) {
  DWORD mode = 0;
  if (!GetConsoleMode(handle, &mode)) return false;
  if (ErrorOf(handle) != 0) return true;
  wide += u"\r\n";
  DWORD written = 0;
  if (!WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) ||
      written != wide.size()) {
    Failed(handle);
  }
  return true;
}

// `bytes` and a line break as they are, for a file or a pipe.
void WriteBytes(HANDLE handle, std::string bytes) {
  if (ErrorOf(handle) != 0) return;
  bytes += "\r\n";
  DWORD written = 0;
  if (!WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
      written != bytes.size()) {
    Failed(handle);
  }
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

void PrintErr(const AnsiString& text) {
  Write(STD_ERROR_HANDLE,
        platform::AnsiFromWide(PrintableLines(platform::WideFromAnsi(text.view()))));
}

AnsiString SystemReason(int error) {
  // The system's text in the user's language where it has one in that
  // language, else in the system's default language, else the number.
  const LANGID language = CurrentLanguage() == Language::kChinese
                              ? MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)
                              : MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
  for (const DWORD language_id : {static_cast<DWORD>(language), static_cast<DWORD>(0)}) {
    const std::u16string text =
        platform::SystemMessageText(static_cast<DWORD>(error), language_id);
    if (!text.empty()) return platform::AnsiFromWide(text);
  }
  return Text(Message::kSystemError, {AnsiString(std::to_string(static_cast<DWORD>(error)))});
}

int FinishOutput(int code) {
  // A reader that has gone away: what it did not read was not wanted.
  if (stdout_error == ERROR_BROKEN_PIPE || stdout_error == ERROR_NO_DATA) stdout_error = 0;
  if (stdout_error != 0) {
    PrintErr("sbrep: " +
             Text(Message::kCannotWrite,
                  {Text(Message::kStandardOutput), SystemReason(static_cast<int>(stdout_error))}));
  }
  return stdout_error != 0 || stderr_error != 0 ? 1 : code;
}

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
