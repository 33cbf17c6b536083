// The record writers: the 73 balance sheet records, then the 16 income statement
// and 6 supplement records, appended to DocumentText (UTF-8).
#pragma once

#include <string>
#include <string_view>

#include "source/statement_tables.h"

namespace writer {

// What every record of a statement repeats before its item: the preparing
// entity (the taxpayer's name from the settings) and the statement's report
// date (from the source), both UTF-8.
struct RecordHeader {
  std::string_view entity_name;
  std::string_view report_date;
};

void AppendBalanceSheetRecords(std::string& document_text, const source::BalanceSheetTable& table,
                               const RecordHeader& header);
void AppendIncomeStatementRecords(std::string& document_text,
                                  const source::IncomeStatementTable& table,
                                  const RecordHeader& header);

}  // namespace writer
