// CheckSource: reads a filing-data source exactly as the export run does (the
// same loader, limits and readers) and reports every fault it finds instead of
// stopping at the first. Needs no tax card, asks for no folder, writes nothing.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sbrep/system.h"
#include "sbrep/sysutils.h"
#include "source/income_statement_reader.h"
#include "source/statement_tables.h"

namespace entry {

// A fault's kind, for a client that names it in its own words or a script
// that tells faults apart: the failure's code and arguments (those of
// base::ExportFailure and platform/shared/failure_codes.h), else a code for the kind
// of failure thrown without one ("xml_load", "file", "other") without
// arguments.
struct FaultKind {
  std::string code;
  std::vector<System::AnsiString> arguments;
};

// What one statement's reader made of the source: its reason when it failed
// (the text a failed export reports), else the report date, the rows read and
// the table as the reader filled it (for the check of its arithmetic).
struct IncomeStatementCheck {
  std::optional<System::AnsiString> failure;
  std::u16string report_date;
  source::IncomeStatementRowCounts rows;
  source::IncomeStatementTable table;
  FaultKind failure_kind;  // set with `failure`
};
struct BalanceSheetCheck {
  std::optional<System::AnsiString> failure;
  std::u16string report_date;
  int items = 0;
  source::BalanceSheetTable table;
  FaultKind failure_kind;  // set with `failure`
};

struct SourceCheckReport {
  // Set when the source could not be loaded at all (no file, too large, not
  // well-formed, a DOCTYPE, another document element); the statements were
  // then not read and their parts say nothing.
  std::optional<System::AnsiString> load_failure;
  FaultKind load_failure_kind;  // set with `load_failure`
  IncomeStatementCheck income_statement;
  BalanceSheetCheck balance_sheet;

  // True when an export of this source would get past the reading.
  bool Passed() const {
    return !load_failure && !income_statement.failure && !balance_sheet.failure;
  }
};

// Loads `path` once and runs each reader on its own, so that a source whose two
// statements are both faulty reports both. The module's failures and those of
// the XML load end up in the report; only what no source can cause (memory
// running out) is thrown.
SourceCheckReport CheckSource(const System::AnsiString& path);

// The kind of the failure `error`: its code, else the kind of its type.
FaultKind KindOf(const Sysutils::Exception& error);

}  // namespace entry
