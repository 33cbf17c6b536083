// The statements' own arithmetic as the tool presents it: the findings of
// `sbrep check` as report lines (as JSON: arithmetic_json.h), and the marks `sbrep show` puts
// beside a line whose identity fails.
#pragma once

#include <string>
#include <vector>

#include "arithmetic/statement_arithmetic.h"
#include "cli/shown_statements.h"
#include "entry/source_check.h"
#include "sbrep/system.h"

namespace cli {

struct StatementArithmetic {
  arithmetic::Statement statement;
  arithmetic::ArithmeticReport report;
};

// The arithmetic of each statement of `report` that was read without a fault:
// the income statement first, then the balance sheet, as the report lists them.
std::vector<StatementArithmetic> CheckStatementsArithmetic(const entry::SourceCheckReport& report);

// How many findings of `checked` are warnings (a statement of no known form is
// none): what --strict turns into exit status 1.
std::size_t ArithmeticWarnings(const std::vector<StatementArithmetic>& checked);

// Per statement a line that says whether its arithmetic holds (or that its
// form was not recognised), followed by one indented line per finding.
std::vector<System::AnsiString> ArithmeticReportLines(
    const std::vector<StatementArithmetic>& checked);

// For a shown balance sheet or income statement: per record the text of its
// mark ("期末数 ≠ 816785.63": the column and the amount its identity gives),
// empty for a record whose identities hold. An empty vector when no line is
// marked (every identity holds, the form is unknown, another statement).
std::vector<std::u16string> FailingLineMarks(const ShownStatement& statement);

}  // namespace cli
