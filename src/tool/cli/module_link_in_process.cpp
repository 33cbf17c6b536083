// The module's code compiled into the tool: the run itself, with the settings
// the tool has read already and its folder question.
#include <exception>
#include <optional>
#include <string>
#include <utility>

#include "cli/module_link.h"
#include "cli/source_input.h"
#include "entry/statement_export.h"
#include "entry/unattended_export.h"
#include "host/host_settings.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "platform/user_interface/user_interface.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

// The values the tool read, served as the store would serve them, so that the
// run reads the store no second time. A value not read is absent.
class ReadSettings : public host::HostSettings {
 public:
  // The map is borrowed and must outlive this object. With a null pointer every lookup answers
  // absent.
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
    // An integer or binary value counts as absent here and is not turned into text. ReadString
    // keeps the same rule because it goes through this method.
    if (!value || (value->kind != platform::RegDataType::kString &&
                   value->kind != platform::RegDataType::kExpandString)) {
      return std::nullopt;
    }
    return value->text;
  }
  std::optional<int> ReadInteger(const AnsiString& sub_key, const AnsiString& name) override {
    const platform::TRegistry::Value* value = Find(sub_key, name);
    // No test of the kind is needed: the field is itself optional, so a value that carries no
    // integer gives nothing.
    return value ? value->integer : std::nullopt;
  }

 private:
  // The key is compared byte for byte, letter case included. The pointer leads into the caller's
  // map and holds only while that entry stays there.
  const platform::TRegistry::Value* Find(const AnsiString& sub_key, const AnsiString& name) const {
    if (!read_) return nullptr;
    const auto found = read_->find({sub_key.str(), name.str()});
    return found == read_->end() ? nullptr : &found->second;
  }

  const SettingsRead* read_;
};

// Answers the run's folder question through the caller's choose_folder and drops its notices: the
// caller learns the result from the ExportOutcome.
class ToolUserInterface : public platform::UserInterface {
 public:
  explicit ToolUserInterface(const ExportRun& run) : run_(run) {}
  bool ChooseFolder(const AnsiString& /*instruction*/, AnsiString& folder) override {
    std::optional<AnsiString> chosen = run_.choose_folder();
    // On a cancel the folder argument is left as it was; false alone carries the answer.
    if (!chosen) return false;
    folder = *chosen;
    return true;
  }
  void ShowInformation(const AnsiString& /*text*/) override {}

 private:
  const ExportRun& run_;
};

}  // namespace

void UseSettingsStore(const AnsiString& path) { platform::SetRegistryStorePath(path); }

std::vector<platform::TRegistry::Value> ReadStoredSettings(const AnsiString& sub_key,
                                                           const std::vector<AnsiString>& names) {
  return host::ReadStoredValues(sub_key, names);
}

// A failure that the run kept as an exception is thrown on to the caller, so kFailed is returned
// only for one that has just a reason text.
ExportOutcome RunModuleExport(const ExportRun& run) {
  // Declared before the layer built on it, so that it is destroyed after it.
  ReadSettings read(run.settings_read);
  host::OverriddenHostSettings settings(read);
  entry::UnattendedRequest given;
  given.taxpayer_name = run.taxpayer_name;
  given.taxpayer_code = run.taxpayer_code;
  given.namespace_base = run.namespace_base;
  given.period = run.period;
  entry::LayGivenValues(given, settings);
  ToolUserInterface ui(run);
  // Where the run stopped at its last step, before the save.
  std::optional<ExportOutcome::Status> stop;
  entry::ExportEnvironment environment{
      ui, settings, [&](const AnsiString& path) {
        // The existing file is looked for before the dry run is considered: with both flags set, a
        // file in the way gives kExists, not kWouldWrite.
        if (run.no_clobber && KindOfPath(path) != PathKind::kMissing) {
          // Set before the throw, which leaves the callback without a return value.
          stop = ExportOutcome::Status::kExists;
          throw Sysutils::Exception(path);
        }
        if (run.dry_run) stop = ExportOutcome::Status::kWouldWrite;
        return !run.dry_run;
      },
      run.report_dates};
  const entry::ExportOutcome ran = entry::RunStatementExport(run.source_path.c_str(), environment);
  ExportOutcome outcome;
  outcome.path = ran.path;
  // Looked at before the run's own status, which does not count once the callback has stopped the
  // save.
  if (stop) {
    outcome.status = *stop;
  } else if (ran.status == entry::kExportSucceeded) {
    outcome.status = ExportOutcome::Status::kWritten;
  } else if (ran.status == entry::kExportCancelled) {
    outcome.status = ExportOutcome::Status::kCancelled;
  } else if (ran.failure) {
    // Said by the caller, from the failure itself.
    std::rethrow_exception(ran.failure);
  } else {
    // The status stays kFailed from its initialiser, and outcome.failure stays empty.
    outcome.module_text = ran.reason;
  }
  return outcome;
}

}  // namespace cli
