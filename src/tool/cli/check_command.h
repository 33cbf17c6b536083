// `sbrep check`: what an export would make of a filing-data source, every
// fault at once, as text or as one JSON object.
#pragma once

#include <string>
#include <vector>

#include "entry/source_check.h"
#include "sbrep/system.h"

namespace cli {

// The report as lines of narrow text: a first line that says whether the
// source can be exported, then one line per statement (its rows and report
// date, or its fault) or the one line of a load failure.
std::vector<System::AnsiString> CheckReportLines(const System::AnsiString& path,
                                                 const entry::SourceCheckReport& report);

// The report as one JSON object (UTF-8, one line):
//   {"source": PATH, "passed": BOOL, "load_error": TEXT|null,
//    ["load_error_code": CODE,] "income_statement": STATEMENT|null,
//    "balance_sheet": STATEMENT|null}
// with STATEMENT {"error": null, "report_date": TEXT, "rows": N,
// "supplement_rows": N} (the balance sheet: "items": N) or {"error": TEXT,
// "code": CODE}. The texts are the module's; CODE is the fault's stable code
// (entry::FaultKind), the same in every locale.
// The statements are null when the source could not be loaded.
std::string CheckReportJson(const System::AnsiString& path, const entry::SourceCheckReport& report);

// `args` are the words after "check". Returns the exit code: 0 the source
// passed, 1 it has faults, 2 a usage error.
int RunCheckCommand(const std::vector<System::AnsiString>& args);

}  // namespace cli
