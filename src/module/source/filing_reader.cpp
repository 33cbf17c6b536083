#include "source/filing_reader.h"

#include "sbrep/sysutils.h"
#include "source/balance_sheet_reader.h"

namespace source {

void FilingRead::ThrowFirstFailure() const {
  if (income_statement_failure) std::rethrow_exception(income_statement_failure);
  if (balance_sheet_failure) std::rethrow_exception(balance_sheet_failure);
}

FilingRead ReadFiling(platform::XmlDocument& document, FilingParts parts) {
  FilingRead read;
  const platform::XmlNode root = document.DocumentElement();
  if (parts != FilingParts::kBalanceSheet) {
    IncomeStatementRead& income = read.income_statement;
    try {
      income.rows = ReadIncomeStatement(root, income.table, income.header);
    } catch (const Sysutils::Exception&) {
      read.income_statement_failure = std::current_exception();
      income = IncomeStatementRead{};
    }
  }
  if (parts != FilingParts::kIncomeStatement) {
    BalanceSheetRead& balance = read.balance_sheet;
    try {
      balance.items = ReadBalanceSheet(root, balance.table, balance.header);
    } catch (const Sysutils::Exception&) {
      read.balance_sheet_failure = std::current_exception();
      balance = BalanceSheetRead{};
    }
  }
  document.SetActive(false);
  return read;
}

}  // namespace source
