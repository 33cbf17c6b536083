// The unattended statements export: the run of SetSBRepData with the folder
// given instead of asked, nothing shown, and every failure a status with its
// reason for a caller without a person in front of it.
#include "entry/unattended_export.h"

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "base/export_failure.h"
#include "entry/statement_export.h"
#include "host/host_settings.h"
#include "platform/caller_text.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/user_interface.h"
#include "sbrep/export_statements.h"

namespace entry {
namespace {

using platform::AnsiFromUtf8;

// The folder question answered with the caller's folder; nothing is shown.
class GivenFolderUserInterface : public platform::UserInterface {
 public:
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

std::mutex& StatementRunMutex() {
  static std::mutex mutex;
  return mutex;
}

AnsiString& LastUnattendedReason() {
  thread_local AnsiString reason;
  return reason;
}

std::optional<std::pair<int, int>> PeriodFromCaller(int year, int month, bool& valid) {
  valid = true;
  if (year == 0 && month == 0) return std::nullopt;
  valid = year >= 1 && year <= 9999 && month >= 1 && month <= 12;
  if (!valid) return std::nullopt;
  return std::make_pair(year, month);
}

int RunUnattendedExport(const UnattendedRequest& request,
                        const std::function<bool(const AnsiString&)>& path_fits,
                        AnsiString& output_path, AnsiString& reason) {
  const host::SettingNames& names = host::Settings();
  host::OverriddenHostSettings settings(host::RegistryHostSettings());
  if (request.taxpayer_name) {
    settings.SetString(names.tax_card_key, names.holder_name, *request.taxpayer_name);
  }
  if (request.taxpayer_code) {
    settings.SetString(names.tax_card_key, names.holder_code, *request.taxpayer_code);
  }
  if (request.period) {
    settings.SetInteger(names.system_key, names.year, request.period->first);
    settings.SetInteger(names.system_key, names.month, request.period->second);
  }
  if (request.namespace_base) {
    settings.SetString(names.data_interface_key, names.namespace_base, *request.namespace_base);
  }
  GivenFolderUserInterface ui(request.output_folder);
  bool too_long = false;
  ExportEnvironment environment{
      ui, settings, [&](const AnsiString& path) {
        if (path_fits(path)) return;
        too_long = true;
        throw base::ExportFailure(AnsiFromUtf8("输出文件的路径放不进调用者的缓冲区"));
      }};

  const std::lock_guard<std::mutex> lock(StatementRunMutex());
  const int result = RunStatementExportCatching(request.source_path.c_str(), environment, reason);
  output_path = OutputPath;
  if (result == kExportSucceeded) return SBREP_OK;
  if (too_long) return SBREP_ERROR_BUFFER;
  return SBREP_ERROR_EXPORT;
}

}  // namespace entry

namespace {

using System::AnsiString;

int Fail(int status, const AnsiString& reason) {
  entry::LastUnattendedReason() = reason;
  return status;
}

int Refuse(const char* what_utf8) {
  return Fail(SBREP_ERROR_ARGUMENT, platform::AnsiFromUtf8(what_utf8));
}

// A text of the caller's that may be null: nothing then; false in `valid`
// when it is not valid caller text.
std::optional<AnsiString> Optional(const char* text, bool& valid) {
  if (!text) return std::nullopt;
  std::optional<AnsiString> narrow = platform::AnsiFromCallerText(text);
  if (!narrow) valid = false;
  return narrow;
}

}  // namespace

extern "C" SBREP_API int SBREP_STDCALL SbrepExportStatements(const char* source_path,
                                                             const char* output_folder,
                                                             const SbrepExportSettings* settings,
                                                             char* path, size_t path_size,
                                                             size_t* path_length) {
  try {
    entry::LastUnattendedReason() = AnsiString();
    if (!source_path) return Refuse("没有给出源文件");
    if (!output_folder || !*output_folder) return Refuse("没有给出输出目录");
    if (!path && path_size > 0) return Refuse("输出路径的缓冲区为空，大小却不为0");
    entry::UnattendedRequest request;
    bool valid = true;
    std::optional<AnsiString> source = Optional(source_path, valid);
    if (!valid) return Refuse("源文件的路径不是有效的文本");
    std::optional<AnsiString> folder = Optional(output_folder, valid);
    if (!valid) return Refuse("输出目录的路径不是有效的文本");
    request.source_path = *source;
    request.output_folder = *folder;
    if (settings) {
      request.taxpayer_name = Optional(settings->taxpayer_name, valid);
      request.taxpayer_code = Optional(settings->taxpayer_code, valid);
      request.namespace_base = Optional(settings->namespace_base, valid);
      if (!valid) return Refuse("给出的设置值不是有效的文本");
      request.period =
          entry::PeriodFromCaller(settings->period_year, settings->period_month, valid);
      if (!valid) return Refuse("给出的所属期不正确：年份须为1至9999，月份须为1至12，或两者都为0");
    }
    // Bytes of the path as the caller gets it, with room for the zero.
    std::string written;
    const auto fits = [&](const AnsiString& narrow) {
      written = platform::CallerTextFromAnsi(narrow.view());
      return !path || written.size() < path_size;
    };
    AnsiString output_path;
    AnsiString reason;
    const int status = entry::RunUnattendedExport(request, fits, output_path, reason);
    if (path_length && status != SBREP_ERROR_EXPORT) *path_length = written.size();
    if (path && path_size > 0) path[0] = '\0';
    if (status != SBREP_OK) return Fail(status, reason);
    if (path) std::memcpy(path, written.c_str(), written.size() + 1);
    return SBREP_OK;
  } catch (const std::bad_alloc&) {
    return Fail(SBREP_ERROR_INTERNAL, platform::AnsiFromUtf8("内存不足"));
  } catch (...) {
    return Fail(SBREP_ERROR_INTERNAL, platform::AnsiFromUtf8("导出函数内部错误"));
  }
}

extern "C" SBREP_API const char* SBREP_STDCALL SbrepGetLastExportReason(void) {
  // The caller's text of the kept reason, made on asking and kept with it.
  thread_local std::string text;
  text = platform::CallerTextFromAnsi(entry::LastUnattendedReason().view());
  return text.c_str();
}
