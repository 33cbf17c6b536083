// The module's code compiled into the tool: the run itself, with the settings
// the tool has read already and its folder question.
#include <optional>
#include <string>
#include <utility>

#include "cli/module_link.h"
#include "cli/source_input.h"
#include "entry/statement_export.h"
#include "host/host_settings.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace cli {
namespace {

// The values the tool read, served as the store would serve them, so that the
// run reads the store no second time. A value not read is absent.
class ReadSettings : public host::HostSettings {
 public:
  explicit ReadSettings(const SettingsRead* read) : read_(read) {}

  std::optional<AnsiString> ReadString(const AnsiString& sub_key, const AnsiString& name) override {
    if (std::optional<std::u16string> wide = ReadWideString(sub_key, name)) {
      return platform::AnsiFromWide(*wide);
    }
    return std::nullopt;
  }
  std::optional<std::u16string> ReadWideString(const AnsiString& sub_key,
                                               const AnsiString& name) override {
    const platform::TRegistry::Value* value = Find(sub_key, name);
    if (!value || (value->kind != platform::RegDataType::kString &&
                   value->kind != platform::RegDataType::kExpandString)) {
      return std::nullopt;
    }
    return value->text;
  }
  std::optional<int> ReadInteger(const AnsiString& sub_key, const AnsiString& name) override {
    const platform::TRegistry::Value* value = Find(sub_key, name);
    return value ? value->integer : std::nullopt;
  }

 private:
  const platform::TRegistry::Value* Find(const AnsiString& sub_key, const AnsiString& name) const {
    if (!read_) return nullptr;
    const auto found = read_->find({sub_key.str(), name.str()});
    return found == read_->end() ? nullptr : &found->second;
  }

  const SettingsRead* read_;
};

class ToolUserInterface : public platform::UserInterface {
 public:
  explicit ToolUserInterface(const ExportRun& run) : run_(run) {}
  bool ChooseFolder(const AnsiString& /*instruction*/, AnsiString& folder) override {
    std::optional<AnsiString> chosen = run_.choose_folder();
    if (!chosen) return false;
    folder = *chosen;
    return true;
  }
  void ShowInformation(const AnsiString& /*text*/) override {}

 private:
  const ExportRun& run_;
};

// Ends a run at its last step, where a dry run or a kept file stops it.
struct StopBeforeSave {
  ExportOutcome::Status status;
  AnsiString path;
};

}  // namespace

void UseSettingsStore(const AnsiString& path) { platform::SetRegistryStorePath(path); }

std::vector<platform::TRegistry::Value> ReadStoredSettings(const AnsiString& sub_key,
                                                           const std::vector<AnsiString>& names) {
  return host::ReadStoredValues(sub_key, names);
}

ExportOutcome RunModuleExport(const ExportRun& run) {
  const host::SettingNames& names = host::Settings();
  ReadSettings read(run.settings_read);
  host::OverriddenHostSettings settings(read);
  if (run.taxpayer_name)
    settings.SetString(names.tax_card_key, names.holder_name, *run.taxpayer_name);
  if (run.taxpayer_code)
    settings.SetString(names.tax_card_key, names.holder_code, *run.taxpayer_code);
  if (run.period) {
    settings.SetInteger(names.system_key, names.year, run.period->first);
    settings.SetInteger(names.system_key, names.month, run.period->second);
  }
  if (run.namespace_base) {
    settings.SetString(names.data_interface_key, names.namespace_base, *run.namespace_base);
  }
  ToolUserInterface ui(run);
  entry::ExportEnvironment environment{
      ui, settings, [&](const AnsiString& path) {
        if (run.no_clobber && KindOfPath(path) != PathKind::kMissing) {
          throw StopBeforeSave{ExportOutcome::Status::kExists, path};
        }
        if (run.dry_run) {
          throw StopBeforeSave{ExportOutcome::Status::kWouldWrite, path};
        }
      }};
  environment.report_dates = run.report_dates;
  ExportOutcome outcome;
  try {
    const int result = entry::RunStatementExport(run.source_path.c_str(), environment);
    outcome.status = result == entry::kExportSucceeded ? ExportOutcome::Status::kWritten
                                                       : ExportOutcome::Status::kCancelled;
    outcome.path = entry::OutputPath;
  } catch (const StopBeforeSave& stop) {
    outcome.status = stop.status;
    outcome.path = stop.path;
  }
  return outcome;
}

}  // namespace cli
