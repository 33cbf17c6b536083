// RunStatementExport: one monthly statements export, from the filing-data file
// to the written output file.
#pragma once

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
};

// The last folder chosen, then the full path of the written file; empty just
// before the folder question and after a cancel.
extern AnsiString OutputPath;

// Runs the export. Returns kExportSucceeded, kExportCancelled, or kExportFailed
// with `failure_reason` saying why. Errors of the platform (a source that is not
// well-formed, unavailable tax card information, a failed save) are thrown as
// Sysutils::Exception after everything of the run has been released.
int RunStatementExport(const char* source_path, ExportEnvironment& environment,
                       AnsiString& failure_reason);

// RunStatementExport with every error folded into kExportFailed and its reason.
int RunStatementExportCatching(const char* source_path, ExportEnvironment& environment,
                               AnsiString& failure_reason);

}  // namespace entry
