// The module as the tool reaches it for `sbrep export`: the settings store it
// reads, the stored settings, and the statements export with the tool's
// values and folder. Two backends, one chosen by the build:
//   module_link_in_process.cpp  the module's code compiled into the tool (the
//                               project's own tool, and sbrep.exe beside the DLL)
//   module_link_library.cpp     libsbrep.so through its C API (the packaged tool)
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry/source_check.h"
#include "platform/registry/registry.h"
#include "sbrep/system.h"

namespace cli {

using System::AnsiString;

// Uses the settings store at `path` for everything that follows, the tool's
// own reads and the export's alike. Called before anything is read.
void UseSettingsStore(const AnsiString& path);

// The values `names` of `sub_key` below the running product's key as the
// store holds them, read only. Throws platform::ERegistryUnreadable when the
// store cannot be read.
std::vector<platform::TRegistry::Value> ReadStoredSettings(const AnsiString& sub_key,
                                                           const std::vector<AnsiString>& names);

// The stored values already read for the export (ReadStoredSettings), by
// sub-key and name: the in-process run takes them instead of reading again.
using SettingsRead = std::map<std::pair<std::string, std::string>, platform::TRegistry::Value>;

struct ExportRun {
  AnsiString source_path;
  // Values that take the place of the settings; nothing: the settings.
  std::optional<AnsiString> taxpayer_name;
  std::optional<AnsiString> taxpayer_code;
  std::optional<AnsiString> namespace_base;
  std::optional<std::pair<int, int>> period;  // year, month
  const SettingsRead* settings_read = nullptr;
  // The output folder (a full path), or nothing when the user cancelled. May
  // throw Sysutils::Exception for a folder that cannot be used.
  std::function<std::optional<AnsiString>()> choose_folder;
  // Told the report dates of the two statements once the source is read, before
  // the folder question (through the library: by the tool's own read of the
  // source before the call).
  std::function<void(const std::u16string& income_statement, const std::u16string& balance_sheet)>
      report_dates;
  bool dry_run = false;     // everything but the save
  bool no_clobber = false;  // a file at the path stops the run
};

struct ExportOutcome {
  enum class Status { kWritten, kWouldWrite, kExists, kCancelled, kFailed };
  Status status = Status::kFailed;
  AnsiString path;  // written, would be written, or there already
  // kFailed: what failed, and the module's text of it.
  entry::FaultKind failure;
  AnsiString module_text;
};

ExportOutcome RunModuleExport(const ExportRun& run);

}  // namespace cli
