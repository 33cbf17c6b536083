#include "entry/source_check.h"

#include <exception>
#include <memory>
#include <utility>

#include "entry/filing_source.h"
#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "sbrep/sysutils.h"
#include "source/filing_reader.h"

namespace entry {

using System::AnsiString;

FaultKind KindOf(const Sysutils::Exception& error) {
  if (!error.Code().empty()) return {error.Code(), error.Arguments()};
  if (dynamic_cast<const Sysutils::EXmlError*>(&error)) return {"xml_load", {}};
  if (dynamic_cast<const Sysutils::EFileError*>(&error)) return {"file", {}};
  return {"other", {}};
}

namespace {

// One statement's part of the report from what its reader made of the source:
// its failure, else its report date and table.
template <typename Check, typename Read>
void TakeStatement(Check& check, Read& read, const std::exception_ptr& failure) {
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const Sysutils::Exception& error) {
      check.failure = error.Message();
      check.failure_kind = KindOf(error);
    }
    return;
  }
  check.report_date = platform::WideFromUtf8(read.header.ReportDate);
  check.table = std::move(read.table);
}

}  // namespace

SourceCheckReport CheckSource(const System::AnsiString& path) {
  SourceCheckReport report;
  std::unique_ptr<platform::XmlDocument> document;
  try {
    document = LoadFilingSource(path);
  } catch (const Sysutils::Exception& error) {
    report.load_failure = error.Message();
    report.load_failure_kind = KindOf(error);
    return report;
  }

  source::FilingRead filing = source::ReadFiling(*document);
  TakeStatement(report.income_statement, filing.income_statement, filing.income_statement_failure);
  // TakeStatement moves only the header's date and the table out, so the row counts are still
  // intact here.
  report.income_statement.rows = filing.income_statement.rows;
  TakeStatement(report.balance_sheet, filing.balance_sheet, filing.balance_sheet_failure);
  report.balance_sheet.items = filing.balance_sheet.items;
  return report;
}

}  // namespace entry
