// The unattended statements export: the run of SetSBRepData with the folder
// given instead of asked, nothing shown, and every failure a status with its
// reason for a caller without a person in front of it.
#include "entry/unattended_export.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "base/export_failure.h"
#include "entry/source_check.h"
#include "entry/statement_export.h"
#include "host/host_settings.h"
#include "platform/file_system/file_system.h"
#include "platform/text/caller_text.h"
#include "platform/text/text.h"
#include "platform/user_interface/user_interface.h"
#include "sbrep/export_statements.h"

// A caller that reads a status without knowing which family of calls gave it
// must still tell them apart.
static_assert(int{SBREP_ERROR_EXPORT} != int{SBREP_ERROR_READ} &&
              int{SBREP_ERROR_EXISTS} != int{SBREP_ERROR_READ} &&
              int{SBREP_ERROR_EXPORT} > int{SBREP_ERROR_INTERNAL} &&
              int{SBREP_ERROR_EXISTS} > int{SBREP_ERROR_INTERNAL});

namespace entry {
namespace {

using platform::AnsiFromUtf8;

// The folder question answered with the caller's folder; nothing is shown.
class GivenFolderUserInterface : public platform::UserInterface {
 public:
  // Only a reference is kept, so the folder string must outlive this object; in
  // RunUnattendedExport it belongs to the request, which does.
  explicit GivenFolderUserInterface(const AnsiString& folder) : folder_(folder) {}
  bool ChooseFolder(const AnsiString& /*instruction*/, AnsiString& folder) override {
    // As a dialog reports a choice: absolute, without trailing separators.
    folder = platform::ChosenFolder(folder_);
    return true;
  }
  void ShowInformation(const AnsiString& /*text*/) override {}

 private:
  const AnsiString& folder_;
};

}  // namespace

std::recursive_mutex& StatementRunMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// Each thread has its own record, so a caller must ask on the thread that ran the export. The
// reference is writable: GuardUnattended clears the record and RunUnattendedExport fills it.
UnattendedFailure& LastUnattendedFailure() {
  thread_local UnattendedFailure failure;
  return failure;
}

AnsiString& LastUnattendedReason() {
  thread_local AnsiString reason;
  return reason;
}

// Hands the status back so that a caller can keep the reason and leave in one return statement.
int FailUnattended(int status, const AnsiString& reason) {
  LastUnattendedReason() = reason;
  return status;
}

int RefuseArgument(const char* reason_utf8) {
  return FailUnattended(SBREP_ERROR_ARGUMENT, AnsiFromUtf8(reason_utf8));
}

// 0 and 0 leave request.period empty, so the stored period applies. Half a period is refused: 2024
// and 0 passes the first test but fails on month < 1.
int TakePeriod(int year, int month, UnattendedRequest& request) {
  if (year == 0 && month == 0) return SBREP_OK;
  if (year < 1 || year > 9999 || month < 1 || month > 12) {
    return RefuseArgument("给出的所属期不正确：年份须为1至9999，月份须为1至12，或两者都为0");
  }
  request.period = std::make_pair(year, month);
  return SBREP_OK;
}

// No exception may cross the C boundary, so the exported export functions run their whole body in
// here. Both records are cleared before the body starts, which lets a refusal made inside it
// survive, while a success leaves no reason from an earlier call.
int GuardUnattended(const std::function<int()>& body) noexcept {
  try {
    LastUnattendedReason() = AnsiString();
    LastUnattendedFailure() = UnattendedFailure();
    return body();
  } catch (const std::bad_alloc&) {
    return FailUnattended(SBREP_ERROR_INTERNAL, AnsiFromUtf8("内存不足"));
  } catch (...) {
    return FailUnattended(SBREP_ERROR_INTERNAL, AnsiFromUtf8("导出函数内部错误"));
  }
}

void LayGivenValues(const UnattendedRequest& request, host::OverriddenHostSettings& settings) {
  const host::SettingNames& names = host::Settings();
  if (request.taxpayer_name) {
    settings.SetString(names.tax_card_key, names.holder_name, *request.taxpayer_name);
  }
  if (request.taxpayer_code) {
    settings.SetString(names.tax_card_key, names.holder_code, *request.taxpayer_code);
  }
  // Year and month are laid together, so a run never pairs a given year with a stored month.
  if (request.period) {
    settings.SetInteger(names.system_key, names.year, request.period->first);
    settings.SetInteger(names.system_key, names.month, request.period->second);
  }
  if (request.namespace_base) {
    settings.SetString(names.data_interface_key, names.namespace_base, *request.namespace_base);
  }
}

int RunUnattendedExport(const UnattendedRequest& request,
                        const std::function<bool(const AnsiString&)>& path_fits,
                        AnsiString& output_path, AnsiString& reason) {
  // The given values live only in this local layer; the registry settings beneath it are read for
  // whatever was not given and are not changed.
  host::OverriddenHostSettings settings(host::RegistryHostSettings());
  LayGivenValues(request, settings);
  GivenFolderUserInterface ui(request.output_folder);
  // Why the run ended at its last step without a failure of its own.
  enum class Stop { kNone, kTooLong, kDryRun, kExists } stop = Stop::kNone;
  ExportEnvironment environment{
      ui, settings, [&](const AnsiString& path) {
        // Asked first and on every run that gets this far, because the callback also records the
        // caller's form of the path, which HandOverPath needs later. A dry run therefore still
        // reports a path that is too long.
        if (!path_fits(path)) {
          stop = Stop::kTooLong;
          throw base::ExportFailure(AnsiFromUtf8("输出文件的路径放不进调用者的缓冲区"));
        }
        // Tested before the dry run, so a dry run with both flags reports the existing file
        // instead of success.
        if ((request.flags & SBREP_EXPORT_NO_CLOBBER) && platform::FileExists(path)) {
          stop = Stop::kExists;
          throw base::ExportFailure(AnsiFromUtf8("输出文件已经存在：") + path);
        }
        if (request.flags & SBREP_EXPORT_DRY_RUN) {
          stop = Stop::kDryRun;
          // Refusing without throwing ends the run as cancelled, not failed, which is what the dry
          // run test after the run looks for.
          return false;
        }
        return true;
      }};

  // Held until this function returns, so it covers publishing the host context as well as the run
  // itself.
  const std::lock_guard<std::recursive_mutex> lock(StatementRunMutex());
  const ExportOutcome outcome = RunStatementExport(request.source_path.c_str(), environment);
  PublishHostContext(outcome.host);
  output_path = outcome.path;
  reason = outcome.reason;
  if (outcome.status == kExportSucceeded) return SBREP_OK;
  // Both conditions are needed: the run must have stopped at the dry run step and have ended as a
  // cancellation. The reason is emptied because this counts as a success.
  if (stop == Stop::kDryRun && outcome.status == kExportCancelled) {
    reason = AnsiString();
    return SBREP_OK;
  }
  // These two stops were thrown as failures, so only `stop` tells them from a real one. They
  // return before the failure record is filled, and its code stays empty.
  if (stop == Stop::kTooLong) return SBREP_ERROR_BUFFER;
  if (stop == Stop::kExists) return SBREP_ERROR_EXISTS;
  // The failure's code and arguments, for a caller that words it itself.
  UnattendedFailure& failure = LastUnattendedFailure();
  // Stands when no exception was kept or when it is not a Sysutils::Exception; otherwise the kind
  // found below replaces it.
  failure.code = "other";
  if (outcome.failure) {
    try {
      // An exception_ptr does not show its type, so it is thrown again here to be sorted by the
      // handlers.
      std::rethrow_exception(outcome.failure);
    } catch (const Sysutils::Exception& error) {
      const FaultKind kind = KindOf(error);
      failure = {kind.code, kind.arguments};
    } catch (...) {
    }
  }
  return SBREP_ERROR_EXPORT;
}

}  // namespace entry

namespace {

using System::AnsiString;

// A text of the caller's that may be null: nothing then; false in `valid`
// when it is not valid caller text.
std::optional<AnsiString> Optional(const char* text, bool& valid) {
  if (!text) return std::nullopt;
  std::optional<AnsiString> narrow = platform::AnsiFromCallerText(text);
  // The flag is only ever cleared, so one flag can serve several calls and an earlier bad text is
  // not forgotten.
  if (!narrow) valid = false;
  return narrow;
}

}  // namespace

extern "C" SBREP_API int SBREP_STDCALL SbrepExportStatementsWith(
    const char* source_path, const char* output_folder, const SbrepExportSettings* settings,
    unsigned int flags, char* path, size_t path_size, size_t* path_length) {
  return entry::GuardUnattended([&]() -> int {
    // Unknown bits are refused instead of ignored, so a caller learns that an option has no effect
    // here.
    if (flags & ~static_cast<unsigned int>(SBREP_EXPORT_DRY_RUN | SBREP_EXPORT_NO_CLOBBER)) {
      return entry::RefuseArgument("未知的导出选项");
    }
    if (const int refused =
            entry::CheckUnattendedArguments(source_path, output_folder, path, path_size)) {
      return refused;
    }
    entry::UnattendedRequest request;
    bool valid = true;
    std::optional<AnsiString> source = Optional(source_path, valid);
    if (!valid) return entry::RefuseArgument("源文件的路径不是有效的文本");
    std::optional<AnsiString> folder = Optional(output_folder, valid);
    if (!valid) return entry::RefuseArgument("输出目录的路径不是有效的文本");
    // Neither can be empty here: null pointers were refused by the argument check, and invalid
    // text by the tests above.
    request.source_path = *source;
    request.output_folder = *folder;
    request.flags = flags;
    if (const int refused = entry::TakeGivenSettings(settings, Optional,
                                                     "给出的设置值不是有效的文本", request)) {
      return refused;
    }
    // Bytes of the path as the caller gets it, with room for the zero.
    std::string written;
    const auto fits = [&](const AnsiString& narrow) {
      written = platform::CallerTextFromAnsi(narrow.view());
      // Strictly less, to leave room for the zero: 20 bytes need a path_size of 21. Without a
      // buffer any length fits, and the file is still written unless a dry run was asked for.
      return !path || written.size() < path_size;
    };
    AnsiString output_path;
    AnsiString reason;
    const int status = entry::RunUnattendedExport(request, fits, output_path, reason);
    return entry::HandOverPath(status, written, reason, path, path_size, path_length);
  });
}

extern "C" SBREP_API int SBREP_STDCALL SbrepExportStatements(const char* source_path,
                                                             const char* output_folder,
                                                             const SbrepExportSettings* settings,
                                                             char* path, size_t path_size,
                                                             size_t* path_length) {
  // With no flags an existing file does not stop the run.
  return SbrepExportStatementsWith(source_path, output_folder, settings, 0, path, path_size,
                                   path_length);
}

// Does not go through GuardUnattended, which would clear the very record being read. Reading
// changes nothing, so a caller can ask for the lengths first and call again with buffers.
extern "C" SBREP_API int SBREP_STDCALL
SbrepGetLastExportFailure(char* code, size_t code_size, size_t* code_length, char* arguments,
                          size_t arguments_size, size_t* arguments_length, int* count) {
  if ((!code && code_size > 0) || (!arguments && arguments_size > 0)) return SBREP_ERROR_ARGUMENT;
  try {
    const entry::UnattendedFailure& failure = entry::LastUnattendedFailure();
    std::string joined;
    for (const AnsiString& argument : failure.arguments) {
      joined += platform::CallerTextFromAnsi(argument.view());
      // Every argument ends with its own zero: "ab" and "c" give a length of 5 and need a buffer
      // of 6.
      joined += '\0';
    }
    if (code_length) *code_length = failure.code.size();
    if (arguments_length) *arguments_length = joined.size();
    // Emptied before the size test, so a buffer that is too small holds an empty text and not old
    // content.
    if (code && code_size > 0) code[0] = '\0';
    if (arguments && arguments_size > 0) arguments[0] = '\0';
    // The arguments' buffer needs room for the zero that ends the list.
    if (failure.code.size() >= code_size || joined.size() >= arguments_size) {
      return SBREP_ERROR_BUFFER;
    }
    // Null buffers do not get here: their size is 0, which the test above always finds too small.
    std::memcpy(code, failure.code.c_str(), failure.code.size() + 1);
    std::memcpy(arguments, joined.c_str(), joined.size() + 1);
    if (count) *count = static_cast<int>(failure.arguments.size());
    return SBREP_OK;
  } catch (...) {
    return SBREP_ERROR_INTERNAL;
  }
}

extern "C" SBREP_API const char* SBREP_STDCALL SbrepGetLastExportReason(void) {
  // The caller's text of the kept reason, made on asking and kept with it.
  thread_local std::string text;
  // The returned pointer holds until the next call of this function on the same thread, which
  // replaces the text.
  text = platform::CallerTextFromAnsi(entry::LastUnattendedReason().view());
  return text.c_str();
}
