// RunStatementExport: one monthly statements export, from the filing-data file
// to the written output file, with its outcome returned as a value.
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "entry/filing_source.h"  // kMaxSourceBytes
#include "host/host_settings.h"
#include "host/tolvane.h"
#include "platform/user_interface/user_interface.h"
#include "sbrep/system.h"

namespace entry {

using System::AnsiString;

inline constexpr int kExportSucceeded = 0;
inline constexpr int kExportFailed = -1;
inline constexpr int kExportCancelled = -2;

// What a run needs from its surroundings: who answers the folder question and
// where the tax card, the tax period and the namespace base come from.
struct ExportEnvironment {
  platform::UserInterface& ui;
  host::HostSettings& settings;
  // When set, called with the output file's full path once it is composed and
  // before anything is written. False ends the run there as cancelled (a dry
  // run); it may also throw to end the run as failed (a caller that cannot take
  // the path back must not get a file it cannot name).
  std::function<bool(const AnsiString& output_path)> before_save = {};
  // When set, called with the statements' report dates once the filing is read,
  // before the folder question: a caller may warn about the dates while the
  // user can still cancel.
  std::function<void(const std::u16string& income_statement_report_date,
                     const std::u16string& balance_sheet_report_date)>
      filing_read = {};
};

// The host objects a run made. Either is null when the run ended before it was
// made. They are never freed: callers may keep pointers to earlier ones.
struct HostContext {
  Tolvane::TSystemArgument* system_argument = nullptr;
  Tolvane::TTaxCard* tax_card = nullptr;
};

struct ExportOutcome {
  int status = kExportFailed;  // kExportSucceeded, kExportFailed or kExportCancelled
  // The written file's full path; once it was composed, also after a failure
  // (a save that failed, a path the caller refused) or a stop in before_save;
  // else empty.
  AnsiString path;
  // Why the run failed or was cancelled; empty after a success.
  AnsiString reason;
  // The failure as thrown, for a caller that words it itself; null unless failed.
  std::exception_ptr failure;
  HostContext host;
  // The statements' report dates as the source holds them, once it was read.
  std::u16string income_statement_report_date;
  std::u16string balance_sheet_report_date;
};

// Runs the export: settings, source, the filing's statements, the document,
// the folder, the file's name, the save. Nothing thrown inside gets out: the
// module's own failures (a source that is no file or lacks what the statements
// need, a code that cannot stand in a file name) and the platform's (a source
// that is not well-formed, unavailable tax card information, a failed save)
// become kExportFailed with their reason, after everything of the run has been
// released. A cancelled folder choice writes nothing.
ExportOutcome RunStatementExport(const char* source_path, ExportEnvironment& environment);

// Makes the run's host objects the module's exported _SysArg and _TaxCard (each
// one the run made; a run that made none leaves them as they were). Only the
// C entry points call it.
void PublishHostContext(const HostContext& host);

}  // namespace entry
