// The statements export with the folder given and nothing shown: the body of
// the C functions of sbrep/export_statements.h, whatever the text they take.
#pragma once

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <utility>

#include "sbrep/export_statements.h"
#include "sbrep/system.h"

namespace entry {

using System::AnsiString;

// One statements export at a time: the module-level values a run sets
// (_SysArg, _TaxCard) are unguarded. Held for the whole run by every entry
// point that starts one. Recursive because SetSBRepData holds it through its
// modal folder dialog, whose message loop may call back into the module on the
// same thread: such a call goes ahead instead of deadlocking the host's
// user-interface thread.
std::recursive_mutex& StatementRunMutex();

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

// What the C functions of every text form share: keeping a failure's reason
// (the status is returned), refusing an argument (reason given as UTF-8).
int FailUnattended(int status, const AnsiString& reason);
int RefuseArgument(const char* reason_utf8);

// The checks every form makes first: SBREP_OK, or a refusal for a null source
// or folder, an empty folder, a null path buffer that claims a size.
template <typename Char>
int CheckUnattendedArguments(const Char* source_path, const Char* output_folder, const Char* path,
                             std::size_t path_size) {
  if (!source_path) return RefuseArgument("没有给出源文件");
  if (!output_folder || !*output_folder) return RefuseArgument("没有给出输出目录");
  if (!path && path_size > 0) return RefuseArgument("输出路径的缓冲区为空，大小却不为0");
  return SBREP_OK;
}

// The period of the C settings struct into `request`: nothing when both are
// 0; SBREP_ERROR_ARGUMENT when it is given by half or out of range.
int TakePeriod(int year, int month, UnattendedRequest& request);

// Runs `body` (which returns a status) with the reason cleared first and
// every exception turned into SBREP_ERROR_INTERNAL and its reason.
int GuardUnattended(const std::function<int()>& body) noexcept;

}  // namespace entry
