// ReadBalanceSheet: the balance sheet ("SB_ZCFZB") of a filing-data document into
// BalanceSheetTable and the statement's ReportDate.
#pragma once

#include "platform/xml/xml_document.h"
#include "source/statement_tables.h"

namespace source {

// Reads below the document element `root` (already checked to be "DZSBB").
// Returns the number of items read. A structural defect throws base::ExportFailure, whose reason
// names the element and the condition.
int ReadBalanceSheet(const platform::XmlNode& root, BalanceSheetTable& table,
                     StatementHeader& header);

}  // namespace source
