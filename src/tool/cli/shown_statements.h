// The statements as `sbrep show` presents them: one list of records per
// statement in the order and layout of the monthly statements file, whether
// they come from a filing-data source or from a file the export wrote, so that
// both give the same tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sbrep/system.h"

namespace cli {

struct ShownRecord {
  bool heading = false;  // a section heading: only `item` is set
  std::u16string item;
  std::u16string line_number;
  std::u16string year_start;
  std::u16string period_end;
};

struct ShownStatement {
  std::string_view title;         // the statement's name (UTF-8), as the file's records call it
  bool with_line_numbers = true;  // the supplement's records have none
  std::u16string report_date;
  std::vector<ShownRecord> records;
};

enum class StatementChoice { kAll, kBalanceSheet, kIncomeStatement };

// Loads `path` with the export's loader and takes the statements `choice` asks
// for: the balance sheet (73 records, headings included), and the income
// statement (16 records) with its supplement (6). A filing-data source
// ("DZSBB") goes through the export's readers and the positions the writer
// gives their rows; a monthly statements file ("月度财务报表") is read back
// record by record. Throws Sysutils::Exception with the reason: the loader's
// and the readers' failures, another document element, a statements file
// without records of a chosen statement.
std::vector<ShownStatement> LoadShownStatements(const System::AnsiString& path,
                                                StatementChoice choice);

}  // namespace cli
