// ReadIncomeStatement: the income statement and its supplement ("SB_SYB") of a
// filing-data document into IncomeStatementTable and the statement's ReportDate.
#pragma once

#include "platform/xml_document.h"
#include "source/statement_tables.h"

namespace source {

// `root` is the document element "DZSBB". `table` and `header.ReportDate` start
// empty. A structural defect throws base::ExportFailure, whose reason names the
// element and the condition; what was filled before it is left to the caller to
// discard.
void ReadIncomeStatement(const platform::XmlNode& root, IncomeStatementTable& table,
                         StatementHeader& header);

}  // namespace source
