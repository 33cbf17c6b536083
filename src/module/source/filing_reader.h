// ReadFiling: both statements of a loaded filing-data document, each reader
// run on its own so that each statement keeps its own failure. The export run,
// the check of a source, the tool's display of one, the benchmark and the fuzz
// target all read a filing through this one step.
#pragma once

#include <exception>

#include "platform/xml/xml_document.h"
#include "source/income_statement_reader.h"
#include "source/statement_tables.h"

namespace source {

struct IncomeStatementRead {
  StatementHeader header;
  IncomeStatementTable table;
  IncomeStatementRowCounts rows;
};

struct BalanceSheetRead {
  StatementHeader header;
  BalanceSheetTable table;
  int items = 0;
};

// What the two readers made of a filing. A statement whose reader failed (or
// that was not asked for) keeps its empty tables; its failure is kept as
// thrown, so that a caller can take its reason and its code.
struct FilingRead {
  IncomeStatementRead income_statement;
  BalanceSheetRead balance_sheet;
  std::exception_ptr income_statement_failure;
  std::exception_ptr balance_sheet_failure;

  // Rethrows the failure an export reports: the income statement's first,
  // since it is read first. Does nothing when both were read.
  void ThrowFirstFailure() const;
};

enum class FilingParts { kBoth, kIncomeStatement, kBalanceSheet };

// Reads the statements `parts` names below the document element of `document`
// (already checked to be "DZSBB"), the income statement first, and ends by
// making the document inactive: the tables hold copies, so nothing taken from
// the document is needed afterwards. A reader's Sysutils::Exception is kept
// in the result; anything else (memory running out) is thrown.
FilingRead ReadFiling(platform::XmlDocument& document, FilingParts parts = FilingParts::kBoth);

}  // namespace source
