// `sbrep show`: the statements of a filing-data source or of a monthly
// statements file as tables in the terminal.
#pragma once

#include <string>
#include <vector>

#include "cli/shown_statements.h"
#include "sbrep/system.h"

namespace cli {

// The lines `sbrep show` prints for `statements`: per statement its title with
// the report date, then its table (item, line number where the statement has
// them, the two amounts as they stand; balance sheet items indented under
// their section headings), a blank line between statements. `attributes` sets
// titles, column headers and headings in bold.
std::vector<std::u16string> RenderStatements(const std::vector<ShownStatement>& statements,
                                             bool attributes);

// `args` are the words after "show". Returns the exit code: 0 shown, 1 the file
// could not be shown (the reason on standard error), 2 a usage error.
int RunShowCommand(const std::vector<System::AnsiString>& args);

}  // namespace cli
