// RunStatementExport: one monthly statements export, from the filing-data file
// to the written output file.
#pragma once

#include <functional>
#include <string>

#include "host/host_settings.h"
#include "platform/user_interface.h"
#include "platform/xml_source.h"
#include "sbrep/system.h"

namespace entry {

using System::AnsiString;

inline constexpr int kExportSucceeded = 0;
inline constexpr int kExportFailed = -1;
inline constexpr int kExportCancelled = -2;

// Sources larger than this are refused by the XML load before they are parsed.
inline constexpr unsigned long long kMaxSourceBytes = platform::kMaxSourceBytes;

// What a run needs from its surroundings: who answers the folder question and
// where the tax card, the tax period and the namespace base come from.
struct ExportEnvironment {
  platform::UserInterface& ui;
  host::HostSettings& settings;
  // When set, called with the output file's full path once it is composed and
  // before anything is written; it may throw to end the run there (a caller
  // that cannot take the path back must not get a file it cannot name).
  std::function<void(const AnsiString& output_path)> before_save = {};
  // When set, called with the report dates of the income statement and the
  // balance sheet once both are read, before the folder is asked for.
  std::function<void(const std::u16string& income_statement, const std::u16string& balance_sheet)>
      report_dates = {};
};

// The last folder chosen, then the full path of the written file; empty just
// before the folder question and after a cancel.
extern AnsiString OutputPath;

// Runs the export. Returns kExportSucceeded once the file is written, or
// kExportCancelled when the user cancelled the folder choice (nothing written).
// Every failure is thrown after everything of the run has been released: the
// module's own as base::ExportFailure (a source that is no file or lacks what
// the statements need, a code that cannot stand in a file name), the
// platform's as the other Sysutils::Exception types (a source that is not
// well-formed, unavailable tax card information, a failed save).
int RunStatementExport(const char* source_path, ExportEnvironment& environment);

// The one place where a run's failure becomes a result: RunStatementExport with
// every exception turned into kExportFailed and `failure_reason` saying why. A
// cancel gives kExportCancelled with its reason too; a success, the empty text.
int RunStatementExportCatching(const char* source_path, ExportEnvironment& environment,
                               AnsiString& failure_reason);

}  // namespace entry
