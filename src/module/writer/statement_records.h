// The record writers: the 73 balance sheet records, then the 16 income statement
// and 6 supplement records, appended to DocumentText (UTF-8).
#pragma once

#include <string>

#include "source/statement_tables.h"

namespace writer {

void AppendBalanceSheetRecords(std::string& document_text, const source::BalanceSheetTable& table,
                               const source::StatementHeader& header);
void AppendIncomeStatementRecords(std::string& document_text,
                                  const source::IncomeStatementTable& table,
                                  const source::StatementHeader& header);

}  // namespace writer
