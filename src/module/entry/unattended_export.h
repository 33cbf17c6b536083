// The statements export with the folder given and nothing shown: the body of
// the C functions of sbrep/export_statements.h, whatever the text they take.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/host_settings.h"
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
  unsigned int flags = 0;                     // SBREP_EXPORT_...
};

// The values `request` gives (taxpayer, period, namespace base) laid over
// `settings`; the folder and the flags are not settings.
void LayGivenValues(const UnattendedRequest& request, host::OverriddenHostSettings& settings);

// The code and arguments of the last failed run of an unattended export on
// this thread (empty code after any other result).
struct UnattendedFailure {
  std::string code;
  std::vector<AnsiString> arguments;
};
UnattendedFailure& LastUnattendedFailure();

// Runs the export as SetSBRepData does, with `request.output_folder` as the
// chosen folder. `path_fits` is asked with the output path before anything is
// written; when it says no, the run ends there. Returns SBREP_OK with
// `output_path` the written file's full path (with SBREP_EXPORT_DRY_RUN the
// path it would have, nothing written); SBREP_ERROR_BUFFER with `output_path`
// the path that did not fit; SBREP_ERROR_EXISTS (SBREP_EXPORT_NO_CLOBBER) with
// `output_path` the file that is there; SBREP_ERROR_EXPORT with `reason`, and
// the failure's code and arguments in LastUnattendedFailure().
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

// The end every form shares once the run is over: the needed length (after
// anything but a failed run), the caller's buffer holding the path after a
// success or a kept file and else the empty text, the reason kept.
// `written` is the path as the caller gets it, in the caller's characters.
template <typename Char, typename Text>
int HandOverPath(int status, const Text& written, const AnsiString& reason, Char* path,
                 std::size_t path_size, std::size_t* path_length) {
  static_assert(sizeof(Char) == sizeof(typename Text::value_type));
  if (path_length && status != SBREP_ERROR_EXPORT) *path_length = written.size();
  if (path && path_size > 0) path[0] = Char{};
  if (path && (status == SBREP_OK || status == SBREP_ERROR_EXISTS)) {
    std::memcpy(path, written.c_str(), (written.size() + 1) * sizeof(Char));
  }
  return status == SBREP_OK ? SBREP_OK : FailUnattended(status, reason);
}

// The period of the C settings struct into `request`: nothing when both are
// 0; SBREP_ERROR_ARGUMENT when it is given by half or out of range.
int TakePeriod(int year, int month, UnattendedRequest& request);

// The values of the caller's settings struct (null: none) into `request`, each
// text through `convert(text, valid)`, which clears `valid` for a text it cannot
// take: SBREP_OK, a refusal worded `refusal_utf8`, or TakePeriod's refusal.
template <typename Settings, typename Convert>
int TakeGivenSettings(const Settings* settings, Convert convert, const char* refusal_utf8,
                      UnattendedRequest& request) {
  if (!settings) return SBREP_OK;
  bool valid = true;
  request.taxpayer_name = convert(settings->taxpayer_name, valid);
  request.taxpayer_code = convert(settings->taxpayer_code, valid);
  request.namespace_base = convert(settings->namespace_base, valid);
  if (!valid) return RefuseArgument(refusal_utf8);
  return TakePeriod(settings->period_year, settings->period_month, request);
}

// Runs `body` (which returns a status) with the reason cleared first and
// every exception turned into SBREP_ERROR_INTERNAL and its reason.
int GuardUnattended(const std::function<int()>& body) noexcept;

}  // namespace entry
