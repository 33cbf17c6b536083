// ReadIncomeStatement: the income statement and its supplement ("SB_SYB") of a
// filing-data document into IncomeStatementTable and the statement's ReportDate.
#pragma once

#include "platform/xml/xml_document.h"
#include "source/statement_tables.h"

namespace source {

// How many rows the source's two lists held: the income statement rows fill the
// positions from 1, the supplement rows the positions after them.
struct IncomeStatementRowCounts {
  int income_rows = 0;
  int supplement_rows = 0;
};

// `root` is the document element "DZSBB". `table` and `header.ReportDate` start
// empty. Returns the numbers of rows read. A structural defect throws
// base::ExportFailure, whose reason names the element and the condition; what
// was filled before it is left to the caller to discard.
IncomeStatementRowCounts ReadIncomeStatement(const platform::XmlNode& root,
                                             IncomeStatementTable& table, StatementHeader& header);

}  // namespace source
