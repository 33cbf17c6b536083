/*
 * Each statement reader runs behind its own catch, so a defect in one statement leaves the other
 * usable. ReadStatement turns a reader's exception into a stored pointer and an emptied result,
 * and ThrowFirstFailure turns the stored pointers back into one exception for callers that need
 * both statements.
 */
#include "source/filing_reader.h"

#include "sbrep/sysutils.h"
#include "source/balance_sheet_reader.h"

namespace source {

void FilingRead::ThrowFirstFailure() const {
  if (income_statement_failure) std::rethrow_exception(income_statement_failure);
  if (balance_sheet_failure) std::rethrow_exception(balance_sheet_failure);
}

namespace {

// Runs `reader` on `read`; a failure is kept in `failure` and leaves `read`
// empty, as a statement whose reader failed is reported.
template <typename Read, typename Reader>
void ReadStatement(Read& read, std::exception_ptr& failure, Reader&& reader) {
  try {
    reader(read);
  } catch (const Sysutils::Exception&) {
    failure = std::current_exception();
    // The reader writes straight into `read`, so rows and a date taken before the throw must be
    // dropped here.
    read = Read{};
  }
}

}  // namespace

FilingRead ReadFiling(platform::XmlDocument& document, FilingParts parts) {
  FilingRead read;
  const platform::XmlNode root = document.DocumentElement();
  // Each condition rules out the other statement alone, so kBoth passes both.
  if (parts != FilingParts::kBalanceSheet) {
    ReadStatement(read.income_statement, read.income_statement_failure,
                  [&](IncomeStatementRead& income) {
                    income.rows = ReadIncomeStatement(root, income.table, income.header);
                  });
  }
  if (parts != FilingParts::kIncomeStatement) {
    ReadStatement(read.balance_sheet, read.balance_sheet_failure, [&](BalanceSheetRead& balance) {
      balance.items = ReadBalanceSheet(root, balance.table, balance.header);
    });
  }
  document.SetActive(false);
  return read;
}

}  // namespace source
