// `sbrep check`: what an export would make of a filing-data source, every
// fault at once, as text or as one JSON object.
#pragma once

#include <string>
#include <vector>

#include "cli/arithmetic_report.h"
#include "entry/source_check.h"
#include "sbrep/system.h"

namespace cli {

// The report as lines of narrow text: a first line that says whether the
// source can be exported (and whether with warnings on its arithmetic), then
// one line per statement (its rows and report date, or its fault) or the one
// line of a load failure, then the lines of `arithmetic`.
std::vector<System::AnsiString> CheckReportLines(
    const System::AnsiString& path, const entry::SourceCheckReport& report,
    const std::vector<StatementArithmetic>& arithmetic = {});

// The report as one JSON object (UTF-8, one line):
//   {"source": PATH, "passed": BOOL, "load_error": TEXT|null,
//    ["load_error_code": CODE,] "income_statement": STATEMENT|null,
//    "balance_sheet": STATEMENT|null}
// with STATEMENT {"error": null, "report_date": TEXT, "rows": N,
// "supplement_rows": N, "arithmetic": ARITHMETIC} (the balance sheet:
// "items": N) or {"error": TEXT, "code": CODE}; ARITHMETIC as AddArithmeticJson
// writes it, left out when `arithmetic` holds nothing of the statement. The
// texts are the module's; CODE is the fault's stable code (entry::FaultKind),
// the same in every locale. The statements are null when the source could not
// be loaded.
std::string CheckReportJson(const System::AnsiString& path, const entry::SourceCheckReport& report,
                            const std::vector<StatementArithmetic>& arithmetic = {});

// `args` are the words after "check". Returns the exit code: 0 the source
// passed (warnings on its arithmetic allowed, unless --strict), 1 it has
// faults, 2 a usage error.
int RunCheckCommand(const std::vector<System::AnsiString>& args);

}  // namespace cli
