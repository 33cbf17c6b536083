// On Windows the narrow callers already speak the ANSI code page; a text
// counts when it decodes to characters and back to the same bytes.
#include <windows.h>

#include <string>

#include "platform/text/caller_text.h"
#include "platform/text/text.h"
#include "platform/text/wide_path.h"

namespace platform {

std::optional<AnsiString> AnsiFromCallerText(std::string_view text) {
  const std::optional<AnsiString> back = AnsiFromWideExactly(WideFromAnsi(text));
  if (!back || back->view() != text) return std::nullopt;
  return back;
}

std::string CallerTextFromAnsi(std::string_view narrow) { return std::string(narrow); }

std::optional<AnsiString> AnsiPathFromWide(std::u16string_view path) {
  if (std::optional<AnsiString> exact = AnsiFromWideExactly(path)) return exact;
  // The run's paths are narrow. A file or folder whose name the code page
  // lacks is still reachable through its short name, which is ASCII where
  // the volume keeps short names.
  const std::wstring wide(path.begin(), path.end());
  const DWORD needed = GetShortPathNameW(wide.c_str(), nullptr, 0);
  if (needed == 0) return std::nullopt;
  std::wstring short_path(needed, L'\0');
  const DWORD length = GetShortPathNameW(wide.c_str(), short_path.data(), needed);
  if (length == 0 || length >= needed) return std::nullopt;
  short_path.resize(length);
  return AnsiFromWideExactly(std::u16string(short_path.begin(), short_path.end()));
}

std::u16string LongPathFromAnsi(const AnsiString& path) {
  const std::u16string wide = WideFromAnsi(path.view());
  const std::wstring name(wide.begin(), wide.end());
  const DWORD needed = GetLongPathNameW(name.c_str(), nullptr, 0);
  if (needed == 0) return wide;
  std::wstring long_path(needed, L'\0');
  const DWORD length = GetLongPathNameW(name.c_str(), long_path.data(), needed);
  if (length == 0 || length >= needed) return wide;
  long_path.resize(length);
  return std::u16string(long_path.begin(), long_path.end());
}

}  // namespace platform
