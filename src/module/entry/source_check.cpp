#include "entry/source_check.h"

#include <exception>
#include <memory>
#include <utility>

#include "entry/filing_source.h"
#include "platform/xml_document.h"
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
  const auto failure = [](const std::exception_ptr& thrown, std::optional<AnsiString>& reason,
                          FaultKind& kind) {
    try {
      std::rethrow_exception(thrown);
    } catch (const Sysutils::Exception& error) {
      reason = error.Message();
      kind = KindOf(error);
    }
  };
  IncomeStatementCheck& income = report.income_statement;
  if (filing.income_statement_failure) {
    failure(filing.income_statement_failure, income.failure, income.failure_kind);
  } else {
    income.rows = filing.income_statement.rows;
    income.report_date = std::move(filing.income_statement.header.ReportDate);
    income.table = std::move(filing.income_statement.table);
  }
  BalanceSheetCheck& balance = report.balance_sheet;
  if (filing.balance_sheet_failure) {
    failure(filing.balance_sheet_failure, balance.failure, balance.failure_kind);
  } else {
    balance.items = filing.balance_sheet.items;
    balance.report_date = std::move(filing.balance_sheet.header.ReportDate);
    balance.table = std::move(filing.balance_sheet.table);
  }
  return report;
}

}  // namespace entry
