// The statement forms whose arithmetic `sbrep check` knows, as data: per form
// its lines (line number and item name) and its identities. A further form
// (the small-enterprise forms, say) is one more table of this layout and one
// more entry in KnownForms() (statement_forms.cpp); the checking code does
// not change.
#pragma once

#include <span>
#include <string_view>

namespace arithmetic {

enum class Statement { kBalanceSheet, kIncomeStatement };

struct FormLine {
  std::u16string_view line;  // the line number (行次) as the form prints it
  std::u16string_view item;  // the item name (项目) as the form prints it
};

enum class IdentityKind {
  kTotal,    // a total: the line equals the sum of the expression's lines
  kBalance,  // the two sides of the balance sheet: the line equals the other line
};

struct FormIdentity {
  IdentityKind kind;
  std::u16string_view line;  // the line whose amount the expression must give
  // Line numbers joined by " + " and " - ", e.g. u"39 - 40"; a kBalance
  // identity names one line.
  std::u16string_view expression;
};

struct StatementForm {
  std::string_view name;  // UTF-8, the form's number as the forms are cited (会企01表)
  Statement statement;
  std::span<const FormLine> lines;  // every line of the form, in the form's order
  std::span<const FormIdentity> identities;
};

// The forms of the enterprise accounting system, 会企01表 and 会企02表
// (enterprise_forms.cpp).
extern const StatementForm kEnterpriseBalanceSheetForm;
extern const StatementForm kEnterpriseIncomeStatementForm;

// Every known form, in the order in which a statement is matched against them.
std::span<const StatementForm* const> KnownForms();

}  // namespace arithmetic
