// libsbrep.so through its C API: the packaged tool links the library instead
// of a copy of the export's code. The folder is asked for before the call; the
// report dates come from the tool's own read of the source (the readers are
// compiled into it for `check` and `show`); the library reads the settings,
// of the store the tool names through SBREP_REGISTRY.
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/module_link.h"
#include "host/host_settings.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/export_statements.h"
#include "sbrep/settings.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

using platform::AnsiFromUtf8;
using platform::Utf8FromAnsi;

// The code and arguments of the library's last export failure on this thread.
entry::FaultKind LastFailure() {
  size_t code_length = 0;
  size_t arguments_length = 0;
  SbrepGetLastExportFailure(nullptr, 0, &code_length, nullptr, 0, &arguments_length, nullptr);
  std::string code(code_length + 1, '\0');
  std::string arguments(arguments_length + 1, '\0');
  int count = 0;
  entry::FaultKind kind;
  if (SbrepGetLastExportFailure(code.data(), code.size(), nullptr, arguments.data(),
                                arguments.size(), nullptr, &count) != SBREP_OK) {
    return kind;
  }
  kind.code = code.c_str();
  const char* argument = arguments.data();
  for (int i = 0; i < count; ++i) {
    const std::string text(argument);
    kind.arguments.push_back(AnsiFromUtf8(text));
    argument += text.size() + 1;
  }
  return kind;
}

// A text of the tool's as the C API takes it; null for a value not given.
struct CallerText {
  explicit CallerText(const std::optional<AnsiString>& text) {
    if (text) utf8 = Utf8FromAnsi(text->view());
    given = text.has_value();
  }
  const char* get() const { return given ? utf8.c_str() : nullptr; }
  std::string utf8;
  bool given = false;
};

}  // namespace

void UseSettingsStore(const AnsiString& path) {
  platform::SetRegistryStorePath(path);
  // The library chooses its store on its first call, from the environment.
  ::setenv("SBREP_REGISTRY", Utf8FromAnsi(path.view()).c_str(), 1);
}

// Through the library's read-only settings calls, which create nothing, each
// value with the kind it was found as.
std::vector<platform::TRegistry::Value> ReadStoredSettings(const AnsiString& sub_key,
                                                           const std::vector<AnsiString>& names) {
  std::vector<platform::TRegistry::Value> values(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    platform::TRegistry::Value& value = values[i];
    std::string text(256, '\0');
    size_t length = 0;
    int kind = SBREP_VALUE_MISSING;
    int status = SbrepRegistryReadString(sub_key.c_str(), names[i].c_str(), "", text.data(),
                                         text.size(), &length, &kind);
    if (status == SBREP_ERROR_BUFFER) {
      text.assign(length + 1, '\0');
      status = SbrepRegistryReadString(sub_key.c_str(), names[i].c_str(), "", text.data(),
                                       text.size(), &length, &kind);
    }
    int integer = 0;
    if (status == SBREP_OK && kind == SBREP_VALUE_INTEGER) {
      status = SbrepRegistryReadInteger(sub_key.c_str(), names[i].c_str(), "", &integer, &kind);
    }
    if (status == SBREP_ERROR_READ) {
      throw platform::ERegistryUnreadable(AnsiString(SbrepGetLastSettingsError()));
    }
    if (status != SBREP_OK) throw Sysutils::Exception(AnsiString(SbrepGetLastSettingsError()));
    if (kind == SBREP_VALUE_STRING) {
      value.kind = platform::RegDataType::kString;
      value.text = platform::WideFromAnsi(std::string_view(text.c_str(), length));
    } else if (kind == SBREP_VALUE_INTEGER) {
      value.kind = platform::RegDataType::kInteger;
      value.integer = integer;
    } else if (kind == SBREP_VALUE_OTHER) {
      value.kind = platform::RegDataType::kBinary;
    }
  }
  return values;
}

ExportOutcome RunModuleExport(const ExportRun& run) {
  ExportOutcome outcome;
  if (run.report_dates) {
    const entry::SourceCheckReport report = entry::CheckSource(run.source_path);
    if (report.Passed()) {
      run.report_dates(report.income_statement.report_date, report.balance_sheet.report_date);
    }
  }
  const std::optional<AnsiString> folder = run.choose_folder();
  if (!folder) {
    outcome.status = ExportOutcome::Status::kCancelled;
    return outcome;
  }
  const CallerText name(run.taxpayer_name);
  const CallerText code(run.taxpayer_code);
  const CallerText base(run.namespace_base);
  const SbrepExportSettings given = {name.get(), code.get(), base.get(),
                                     run.period ? run.period->first : 0,
                                     run.period ? run.period->second : 0};
  const std::string source = Utf8FromAnsi(run.source_path.view());
  const std::string folder_text = Utf8FromAnsi(folder->view());
  unsigned int flags = 0;
  if (run.dry_run) flags |= SBREP_EXPORT_DRY_RUN;
  if (run.no_clobber) flags |= SBREP_EXPORT_NO_CLOBBER;
  std::string path(1024, '\0');
  size_t length = 0;
  int status = SbrepExportStatementsWith(source.c_str(), folder_text.c_str(), &given, flags,
                                         path.data(), path.size(), &length);
  if (status == SBREP_ERROR_BUFFER) {
    path.assign(length + 1, '\0');
    status = SbrepExportStatementsWith(source.c_str(), folder_text.c_str(), &given, flags,
                                       path.data(), path.size(), &length);
  }
  path.resize(status == SBREP_OK || status == SBREP_ERROR_EXISTS ? length : 0);
  outcome.path = AnsiFromUtf8(path);
  switch (status) {
    case SBREP_OK:
      outcome.status =
          run.dry_run ? ExportOutcome::Status::kWouldWrite : ExportOutcome::Status::kWritten;
      return outcome;
    case SBREP_ERROR_EXISTS:
      outcome.status = ExportOutcome::Status::kExists;
      return outcome;
    default:
      outcome.status = ExportOutcome::Status::kFailed;
      outcome.failure = LastFailure();
      outcome.module_text = AnsiFromUtf8(SbrepGetLastExportReason());
      return outcome;
  }
}

}  // namespace cli
