#include "arithmetic/statement_forms.h"

namespace arithmetic {

std::span<const StatementForm* const> KnownForms() {
  // Addresses only, so that no form is copied before its own file has set it up.
  static constexpr const StatementForm* kForms[] = {&kEnterpriseBalanceSheetForm,
                                                    &kEnterpriseIncomeStatementForm};
  return kForms;
}

}  // namespace arithmetic
