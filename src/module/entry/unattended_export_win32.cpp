// The UTF-16 form of the unattended export, for callers whose paths or values
// the ANSI code page cannot hold. Paths reach the narrow run through their
// short form and come back in their long form.
#include <string>

#include "entry/unattended_export.h"
#include "platform/text/text.h"
#include "platform/text/wide_path.h"
#include "sbrep/export_statements.h"

namespace {

using System::AnsiString;

static_assert(sizeof(wchar_t) == sizeof(char16_t), "wide text is UTF-16 on Windows");

std::u16string_view View(const wchar_t* text) {
  return std::u16string_view(reinterpret_cast<const char16_t*>(text), std::wcslen(text));
}

// A value of the caller's (null: not given). The run holds values as narrow
// text, so one that the code page cannot hold is refused, not garbled.
std::optional<AnsiString> OptionalValue(const wchar_t* text, bool& valid) {
  if (!text) return std::nullopt;
  std::optional<AnsiString> narrow = platform::AnsiFromWideExactly(View(text));
  if (!narrow) valid = false;
  return narrow;
}

}  // namespace

extern "C" SBREP_API int SBREP_STDCALL SbrepExportStatementsW(const wchar_t* source_path,
                                                              const wchar_t* output_folder,
                                                              const SbrepExportSettingsW* settings,
                                                              wchar_t* path, size_t path_size,
                                                              size_t* path_length) {
  return entry::GuardUnattended([&]() -> int {
    if (const int refused =
            entry::CheckUnattendedArguments(source_path, output_folder, path, path_size)) {
      return refused;
    }
    entry::UnattendedRequest request;
    // A source that does not exist has no short form: the run then names it
    // as well as the code page allows and fails on it like any missing file.
    const std::optional<AnsiString> source = platform::AnsiPathFromWide(View(source_path));
    request.source_path = source ? *source : platform::AnsiFromWide(View(source_path));
    const std::optional<AnsiString> folder = platform::AnsiPathFromWide(View(output_folder));
    if (!folder) return entry::RefuseArgument("输出目录不存在，或其路径不能用系统的代码页表示");
    request.output_folder = *folder;
    if (const int refused = entry::TakeGivenSettings(
            settings, OptionalValue, "给出的设置值含有系统的代码页不能表示的字符", request)) {
      return refused;
    }
    // The caller gets the long form of the file's path; before the save the
    // file does not exist yet, so it is the long folder and the file's name.
    std::u16string written;
    const auto fits = [&](const AnsiString& narrow) {
      const std::string& bytes = narrow.str();
      // The run composed <folder>\YDCWBB_<code>_<period>.XML, and a code
      // holds no backslash.
      const std::size_t name = bytes.rfind("\\YDCWBB_");
      const AnsiString folder_part(bytes.substr(0, name == std::string::npos ? 0 : name));
      written = platform::LongPathFromAnsi(folder_part) +
                platform::WideFromAnsi(std::string_view(bytes).substr(folder_part.str().size()));
      return !path || written.size() < path_size;
    };
    AnsiString output_path;
    AnsiString reason;
    const int status = entry::RunUnattendedExport(request, fits, output_path, reason);
    return entry::HandOverPath(status, written, reason, path, path_size, path_length);
  });
}

extern "C" SBREP_API const wchar_t* SBREP_STDCALL SbrepGetLastExportReasonW(void) {
  thread_local std::wstring text;
  const std::u16string wide = platform::WideFromAnsi(entry::LastUnattendedReason().view());
  text.assign(wide.begin(), wide.end());
  return text.c_str();
}
