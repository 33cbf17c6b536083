#include "arithmetic/statement_arithmetic.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>

#include "arithmetic/blanks.h"
#include "arithmetic/decimal.h"
#include "platform/text/text.h"

namespace arithmetic {
namespace {

// This order is also the order of findings within an identity, year start before period end.
constexpr std::array kColumns = {Column::kYearStart, Column::kPeriodEnd};

std::u16string Trimmed(std::u16string_view text) {
  return std::u16string(WithoutBlanksAround(text));
}

// Item names are compared as a reader compares them: "减:累计折旧" and
// "减： 累计折旧" name the same line, since programs differ in the colon and
// the brackets they write and in the blanks they leave.
std::u16string ItemKey(std::u16string_view item) {
  std::u16string key;
  for (char16_t c : item) {
    // U+3000 is the ideographic space, which IsBlank does not cover. Blanks inside the name are
    // dropped as well as those around it.
    if (IsBlank(c) || c == u'\u3000') continue;
    // Fullwidth forms lie a fixed distance above their ASCII counterparts: '：' (U+FF1A) minus
    // 0xFEE0 is ':' (U+003A).
    key.push_back(c >= u'\uFF01' && c <= u'\uFF5E' ? static_cast<char16_t>(c - 0xFEE0) : c);
  }
  return key;
}

// A line counts as empty only if all four fields are blank; an amount without number and name is
// not skipped and makes the form not fit.
bool IsEmptyLine(const StatementLine& line) {
  return Trimmed(line.line_number).empty() && Trimmed(line.item).empty() &&
         Trimmed(line.year_start).empty() && Trimmed(line.period_end).empty();
}

const FormLine* FormLineOf(const StatementForm& form, std::u16string_view line_number) {
  for (const FormLine& line : form.lines) {
    if (line.line == line_number) return &line;
  }
  return nullptr;
}

// The statement may leave out lines of the form, but each line it has must match by number and
// name. Lines left out are reported later, if an identity needs them.
bool Fits(const StatementForm& form, const std::vector<StatementLine>& lines) {
  std::vector<std::u16string> seen;
  for (const StatementLine& line : lines) {
    if (IsEmptyLine(line)) continue;
    std::u16string number = Trimmed(line.line_number);
    const FormLine* form_line = FormLineOf(form, number);
    if (!form_line || ItemKey(form_line->item) != ItemKey(line.item)) return false;
    // A repeated number is refused because CheckArithmetic keys its map by number, and the second
    // line would overwrite the first.
    if (std::find(seen.begin(), seen.end(), number) != seen.end()) return false;
    seen.push_back(std::move(number));
  }
  // Without this a wholly blank statement would fit the first form tried and produce nothing but
  // missing lines.
  return !seen.empty();
}

struct Term {
  bool minus;
  // A view into the identity's expression, so terms must not outlive that text.
  std::u16string_view line;
};

// "1 + 2 - 3" as its terms; the forms' tables are checked by the tests to
// give none that does not parse.
std::vector<Term> Terms(std::u16string_view expression) {
  std::vector<Term> terms;
  bool minus = false;
  bool want_line = true;
  while (!expression.empty()) {
    const std::size_t end = expression.find(u' ');
    const std::u16string_view word = expression.substr(0, end);
    // After the last word the rest is cleared explicitly: npos + 1 wraps to 0, which would remove
    // nothing and loop forever.
    expression.remove_prefix(end == std::u16string_view::npos ? expression.size() : end + 1);
    if (word.empty()) continue;
    // Line numbers and signs alternate, starting with a number: "10 + 11 - 14" gives 10 and 11 to
    // add and 14 to subtract. A sign word other than "-" counts as plus.
    if (want_line) {
      terms.push_back({minus, word});
    } else {
      minus = word == u"-";
    }
    want_line = !want_line;
  }
  return terms;
}

// A statement line with its amounts read once.
struct HeldLine {
  const StatementLine* line;
  // The trimmed text is kept beside the parsed amount so that findings can quote the statement's
  // own spelling. Slots follow Index: 0 for year start, 1 for period end.
  std::array<std::u16string, 2> held;
  std::array<std::optional<Decimal>, 2> amounts;
};

const std::u16string& Text(const StatementLine& line, Column column) {
  return column == Column::kYearStart ? line.year_start : line.period_end;
}

std::size_t Index(Column column) { return column == Column::kYearStart ? 0 : 1; }

}  // namespace

std::string_view CodeName(FindingCode code) {
  switch (code) {
    case FindingCode::kTotalMismatch:
      return "total_mismatch";
    case FindingCode::kBalanceMismatch:
      return "balance_mismatch";
    case FindingCode::kNotANumber:
      return "not_a_number";
    case FindingCode::kLineMissing:
      return "line_missing";
    case FindingCode::kFormNotRecognised:
      return "form_not_recognised";
  }
  return "";
}

std::size_t ArithmeticReport::Warnings() const {
  // An unrecognised form means that nothing could be checked, not that an amount is wrong, so it
  // does not count as a warning.
  return static_cast<std::size_t>(std::count_if(
      findings.begin(), findings.end(),
      [](const Finding& finding) { return finding.code != FindingCode::kFormNotRecognised; }));
}

ArithmeticReport CheckArithmetic(Statement statement, const std::vector<StatementLine>& lines) {
  ArithmeticReport report;
  // The first form that fits wins, so the order of KnownForms decides if a short statement fits
  // several.
  for (const StatementForm* form : KnownForms()) {
    if (form->statement == statement && Fits(*form, lines)) {
      report.form = form;
      break;
    }
  }
  if (!report.form) {
    report.findings.push_back(
        {FindingCode::kFormNotRecognised, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    return report;
  }
  const StatementForm& form = *report.form;

  std::map<std::u16string, HeldLine> held;
  for (const StatementLine& line : lines) {
    if (IsEmptyLine(line)) continue;
    // Fits has ruled out repeated numbers, so this creates a new entry each time.
    HeldLine& entry = held[Trimmed(line.line_number)];
    entry.line = &line;
    for (Column column : kColumns) {
      const std::size_t c = Index(column);
      entry.held[c] = Trimmed(Text(line, column));
      // A blank cell parses as 0 and takes part in the sums. Only text that is no number leaves
      // the amount empty.
      entry.amounts[c] = Decimal::Parse(entry.held[c]);
      if (!entry.amounts[c]) {
        report.findings.push_back({FindingCode::kNotANumber,
                                   Trimmed(line.line_number),
                                   line.item,
                                   column,
                                   {},
                                   entry.held[c],
                                   {},
                                   {},
                                   {},
                                   {}});
      }
    }
  }
  // Prefers the name as the statement writes it and falls back to the form's name for a line the
  // statement lacks.
  auto item_of = [&](std::u16string_view number) {
    const auto found = held.find(std::u16string(number));
    if (found != held.end()) return found->second.line->item;
    const FormLine* form_line = FormLineOf(form, number);
    return form_line ? std::u16string(form_line->item) : std::u16string();
  };

  for (const FormIdentity& identity : form.identities) {
    const std::vector<Term> terms = Terms(identity.expression);
    std::u16string formula(identity.line);
    formula += u" = ";
    formula += identity.expression;
    const std::u16string line(identity.line);
    const std::u16string item = item_of(identity.line);

    std::vector<std::u16string_view> needed = {identity.line};
    for (const Term& term : terms) needed.push_back(term.line);
    bool complete = true;
    for (std::u16string_view number : needed) {
      if (held.count(std::u16string(number))) continue;
      complete = false;
      report.findings.push_back({FindingCode::kLineMissing,
                                 line,
                                 item,
                                 {},
                                 formula,
                                 {},
                                 {},
                                 {},
                                 std::u16string(number),
                                 item_of(number)});
    }
    if (!complete) continue;

    for (Column column : kColumns) {
      const std::size_t c = Index(column);
      const HeldLine& total = held.at(line);
      // An unreadable amount has already been reported once, so identities that use it skip this
      // column silently instead of adding a misleading mismatch.
      if (!total.amounts[c]) continue;
      Decimal computed;
      bool numbers = true;
      for (const Term& term : terms) {
        const std::optional<Decimal>& amount = held.at(std::u16string(term.line)).amounts[c];
        if (!amount) {
          numbers = false;
          break;
        }
        computed = term.minus ? computed - *amount : computed + *amount;
      }
      // The comparison is exact and by value: 5.1 equals 5.10, but one cent of difference is a
      // finding. The difference is written minus computed, so 350.00 against a computed 360.00
      // gives -10.00.
      if (!numbers || *total.amounts[c] == computed) continue;
      Finding finding{identity.kind == IdentityKind::kBalance ? FindingCode::kBalanceMismatch
                                                              : FindingCode::kTotalMismatch,
                      line,
                      item,
                      column,
                      formula,
                      total.held[c],
                      computed.ToString(),
                      (*total.amounts[c] - computed).ToString(),
                      {},
                      {}};
      // The whole expression is used as a line number here, so a kBalance identity must consist of
      // one line only, as in 67 against 135.
      if (identity.kind == IdentityKind::kBalance) {
        finding.other_line = std::u16string(identity.expression);
        finding.other_item = item_of(identity.expression);
      }
      report.findings.push_back(std::move(finding));
    }
  }
  return report;
}

namespace {

template <int kRows>
StatementLine LineAt(const source::StatementTable<kRows>& table, int slot) {
  using platform::WideFromUtf8;
  return {WideFromUtf8(table.LineNumber[slot]), WideFromUtf8(table.ItemName[slot]),
          WideFromUtf8(table.YearStartAmount[slot]), WideFromUtf8(table.PeriodEndAmount[slot])};
}

}  // namespace

std::vector<StatementLine> BalanceSheetLines(const source::BalanceSheetTable& table) {
  std::vector<StatementLine> lines;
  // Reading starts at slot 1 and includes the last row; slot 0 is left out. Blank rows are passed
  // on and skipped by the check.
  for (int row = 1; row <= source::kBalanceSheetRowCount; ++row) {
    lines.push_back(LineAt(table, row));
  }
  return lines;
}

std::vector<StatementLine> IncomeStatementLines(const source::IncomeStatementTable& table) {
  std::vector<StatementLine> lines;
  // Counts from 1 like the balance sheet, and the lines keep the table's order, which is also the
  // order of not-a-number findings.
  for (int position = 1; position <= source::kIncomeRowCount; ++position) {
    lines.push_back(LineAt(table, position));
  }
  return lines;
}

}  // namespace arithmetic
