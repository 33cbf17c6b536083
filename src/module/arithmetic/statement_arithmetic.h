// CheckArithmetic: whether a statement's own arithmetic holds: its totals add
// up and the balance sheet balances, per amount column, on the amounts as the
// statement holds them. It reads the values and changes nothing: the export
// still takes every value over as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arithmetic/statement_forms.h"
#include "source/statement_tables.h"

namespace arithmetic {

// One line of a statement as it stands in a file, its texts unchanged.
struct StatementLine {
  std::u16string line_number;
  std::u16string item;
  std::u16string year_start;  // 年初数
  std::u16string period_end;  // 期末数
};

enum class Column { kYearStart, kPeriodEnd };

enum class FindingCode {
  kTotalMismatch,     // a total differs from what its lines give
  kBalanceMismatch,   // the balance sheet's two sides differ
  kNotANumber,        // an amount is no number: the identities that use it are skipped
  kLineMissing,       // a line an identity needs is not in the statement: it is skipped
  kFormNotRecognised  // the statement is no known form: nothing was checked
};

// The stable code of a finding, for scripts: "total_mismatch",
// "balance_mismatch", "not_a_number", "line_missing", "form_not_recognised".
std::string_view CodeName(FindingCode code);

struct Finding {
  FindingCode code;
  // The line the finding is about (a mismatch: the total; not a number: the
  // amount's line; a missing line: the line whose identity needs it) and its
  // item as the statement writes it (the form's, when the statement lacks it).
  std::u16string line;
  std::u16string item;
  std::optional<Column> column;  // mismatches and non-numbers
  std::u16string identity;       // mismatches and missing lines, e.g. u"41 = 39 - 40"
  std::u16string held;           // mismatches and non-numbers: the amount as written, trimmed
  std::string computed;          // mismatches: what the identity gives (ASCII)
  std::string difference;        // mismatches: held - computed (ASCII)
  std::u16string other_line;     // a balance: the line it must equal; a missing line: that line
  std::u16string other_item;     // that line's item (the statement's, else the form's)
};

struct ArithmeticReport {
  const StatementForm* form = nullptr;  // null when the statement is no known form
  std::vector<Finding> findings;        // in the statement's and then the form's order

  // The findings that are warnings: all but kFormNotRecognised.
  std::size_t Warnings() const;
};

// Matches `lines` against the known forms of `statement` and checks the
// identities of the first that fits. A statement fits a form when it holds at
// least one line and every line it holds (a line whose four texts are not all
// blank) is a line of the form: the same line number (blanks around it
// ignored) with the same item name (blanks ignored, full-width ASCII forms
// such as "：" and "（" read as their ASCII counterparts), no line number
// twice. Lines of the form that the statement lacks are allowed and reported
// where an identity needs them. A statement that fits no form gets one
// kFormNotRecognised finding and nothing else.
//
// Every amount of the statement is read (Decimal::Parse: an empty amount is
// 0); one that is no number is reported once by line and column. Then each
// identity, in the form's order, per column (年初数 before 期末数): its lines
// missing: one kLineMissing per missing line, for both columns; an amount that
// is no number: that column skipped; else a mismatch when the amount held
// differs in value from the sum of the expression's amounts as held. The
// computed amount has the widest scale of its terms, the difference the wider
// of that and the held amount's.
ArithmeticReport CheckArithmetic(Statement statement, const std::vector<StatementLine>& lines);

// The lines as the export writes them: the balance sheet's rows 1 to 64, and
// the income statement's positions 1 to kIncomeRowCount (the supplement's are
// no part of it).
std::vector<StatementLine> BalanceSheetLines(const source::BalanceSheetTable& table);
std::vector<StatementLine> IncomeStatementLines(const source::IncomeStatementTable& table);

}  // namespace arithmetic
