// The statements export with the folder given and nothing shown: the body of
// the C functions of sbrep/export_statements.h, whatever the text they take.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "sbrep/system.h"

namespace entry {

using System::AnsiString;

// One statements export at a time: the run's module-level values (OutputPath,
// _SysArg, _TaxCard) are unguarded. Held for the whole run by every entry
// point that starts one.
std::mutex& StatementRunMutex();

// What the caller gave, already as narrow text; a value not given is read
// from the settings.
struct UnattendedRequest {
  AnsiString source_path;
  AnsiString output_folder;
  std::optional<AnsiString> taxpayer_name;
  std::optional<AnsiString> taxpayer_code;
  std::optional<AnsiString> namespace_base;
  std::optional<std::pair<int, int>> period;  // year, month
};

// Runs the export as SetSBRepData does, with `request.output_folder` as the
// chosen folder. `path_fits` is asked with the output path before anything is
// written; when it says no, the run ends there. Returns SBREP_OK with
// `output_path` the written file's full path; SBREP_ERROR_BUFFER with
// `output_path` the path that did not fit; SBREP_ERROR_EXPORT with `reason`.
int RunUnattendedExport(const UnattendedRequest& request,
                        const std::function<bool(const AnsiString&)>& path_fits,
                        AnsiString& output_path, AnsiString& reason);

// The reason of the last call of an unattended export function on this
// thread, as narrow text.
AnsiString& LastUnattendedReason();

// The period of the C settings struct: nothing when both are 0; false in
// `valid` when it is given by half or out of range.
std::optional<std::pair<int, int>> PeriodFromCaller(int year, int month, bool& valid);

}  // namespace entry
