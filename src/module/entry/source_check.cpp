#include "entry/source_check.h"

#include <memory>

#include "entry/filing_source.h"
#include "platform/xml_document.h"
#include "sbrep/sysutils.h"
#include "source/balance_sheet_reader.h"

namespace entry {

FaultKind KindOf(const Sysutils::Exception& error) {
  if (!error.Code().empty()) return {error.Code(), error.Arguments()};
  if (dynamic_cast<const Sysutils::EXmlError*>(&error)) return {"xml_load", {}};
  if (dynamic_cast<const Sysutils::EFileError*>(&error)) return {"file", {}};
  return {"other", {}};
}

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

  // The same order as the run: the balance sheet reader ends by making the
  // document inactive, and nodes taken before stay valid.
  try {
    source::StatementHeader header;
    source::IncomeStatementTable table;
    report.income_statement.rows =
        source::ReadIncomeStatement(document->DocumentElement(), table, header);
    report.income_statement.report_date = std::move(header.ReportDate);
    report.income_statement.table = std::move(table);
  } catch (const Sysutils::Exception& error) {
    report.income_statement = {error.Message(), {}, {}, {}, KindOf(error)};
  }
  try {
    source::StatementHeader header;
    source::BalanceSheetTable table;
    report.balance_sheet.items = source::ReadBalanceSheet(*document, table, header);
    report.balance_sheet.report_date = std::move(header.ReportDate);
    report.balance_sheet.table = std::move(table);
  } catch (const Sysutils::Exception& error) {
    report.balance_sheet = {error.Message(), {}, 0, {}, KindOf(error)};
  }
  return report;
}

}  // namespace entry
