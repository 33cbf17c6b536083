/*
 * Checks CheckArithmetic against a sample filing and checks the form tables it works from. The
 * sample is read once into shared constant lines, and the tests that edit amounts work on their
 * own copies. Findings are flattened to text, so an expected result is a list of strings compared
 * in content, number and order. One group of tests applies a named edit and expects exact
 * findings, another shifts each total by a cent, and the last walks the identities of the known
 * forms without using the sample.
 */
#include "arithmetic/statement_arithmetic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "arithmetic/decimal.h"
#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "source/filing_limit.h"
#include "source/filing_reader.h"

namespace arithmetic {
namespace {

using platform::Utf8FromWide;

struct SampleLines {
  std::vector<StatementLine> balance_sheet;
  std::vector<StatementLine> income_statement;
};

// The sample's statements as the readers take them, read once.
const SampleLines& Sample() {
  // Set up on the first call and kept for the rest of the run. The lines are constant and shared
  // between tests, so a test that edits must copy them first.
  static const SampleLines lines = [] {
    std::unique_ptr<platform::XmlDocument> document = platform::XmlDocument::Load(
        platform::AnsiFromUtf8(SBREP_FIXTURES "/../../samples/sample_filing.xml"),
        source::kFilingSourceLimit);
    const source::FilingRead filing = source::ReadFiling(*document);
    return SampleLines{BalanceSheetLines(filing.balance_sheet.table),
                       IncomeStatementLines(filing.income_statement.table)};
  }();
  return lines;
}

// A finding in one line of text, every field it carries.
std::string Describe(const Finding& finding) {
  // The parts follow in a fixed order that the expected strings of the edit cases repeat. Changing
  // the order or a label here means changing those strings too.
  std::string text(CodeName(finding.code));
  auto add = [&text](const std::string& part) {
    if (!part.empty()) text += " " + part;
  };
  add(Utf8FromWide(finding.line));
  add(Utf8FromWide(finding.item));
  if (finding.column) add(*finding.column == Column::kYearStart ? "年初数" : "期末数");
  // The emptiness test comes before the label is joined on, because "held=" alone would count as a
  // non-empty part. An amount held as empty text therefore leaves no trace in the description.
  add(finding.held.empty() ? "" : "held=" + Utf8FromWide(finding.held));
  add(finding.computed.empty() ? "" : "computed=" + finding.computed);
  add(finding.difference.empty() ? "" : "difference=" + finding.difference);
  add(finding.other_line.empty() ? "" : "other=" + Utf8FromWide(finding.other_line));
  add(Utf8FromWide(finding.other_item));
  add(finding.identity.empty() ? "" : "[" + Utf8FromWide(finding.identity) + "]");
  return text;
}

// Keeps the report's order, so comparing the result also pins the order in which findings are
// made.
std::vector<std::string> Described(const ArithmeticReport& report) {
  std::vector<std::string> described;
  for (const Finding& finding : report.findings) described.push_back(Describe(finding));
  return described;
}

// Finds the first line whose number matches exactly, blanks included, and returns a reference into
// the vector. The reference holds only until lines are added or removed. An unknown number throws,
// so a mistyped case fails instead of editing nothing.
StatementLine& Line(std::vector<StatementLine>& lines, const std::u16string& number) {
  for (StatementLine& line : lines) {
    if (line.line_number == number) return line;
  }
  throw std::out_of_range("no such line in the sample");
}

TEST(StatementArithmeticTest, TheSampleHoldsOnBothStatements) {
  const ArithmeticReport balance =
      CheckArithmetic(Statement::kBalanceSheet, Sample().balance_sheet);
  // Stops the test here when no form fits, since the next check reads the name through this
  // pointer.
  ASSERT_NE(balance.form, nullptr);
  EXPECT_EQ(balance.form->name, "会企01表");
  EXPECT_EQ(Described(balance), std::vector<std::string>{});
  const ArithmeticReport income =
      CheckArithmetic(Statement::kIncomeStatement, Sample().income_statement);
  ASSERT_NE(income.form, nullptr);
  EXPECT_EQ(income.form->name, "会企02表");
  EXPECT_EQ(Described(income), std::vector<std::string>{});
}

// One edit of the sample and the complete list of findings it must give. An empty list means the
// edited statement must still pass.
struct EditCase {
  const char* name;
  Statement statement;
  std::function<void(std::vector<StatementLine>&)> edit;
  std::vector<std::string> findings;
};

// GoogleTest finds this overload by argument lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class StatementArithmeticEditTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(StatementArithmeticEditTest, ReportsWhatTheEditBreaks) {
  // A copy, so an edit cannot reach the shared sample or a later case.
  std::vector<StatementLine> lines = GetParam().statement == Statement::kBalanceSheet
                                         ? Sample().balance_sheet
                                         : Sample().income_statement;
  GetParam().edit(lines);
  EXPECT_EQ(Described(CheckArithmetic(GetParam().statement, lines)), GetParam().findings);
}

// The edits run only inside a test, so building this table does not load the sample.
const std::vector<EditCase> kEditCases = {
    // A total held one cent off fails its own identity and, since the next
    // total adds the totals as held, the one above it.
    {"total_one_cent_off",
     Statement::kBalanceSheet,
     [](auto& lines) { Line(lines, u"41").period_end = u"146385.01"; },
     {"total_mismatch 41 固定资产净值 期末数 held=146385.01 computed=146385.00 "
      "difference=0.01 [41 = 39 - 40]",
      "total_mismatch 43 固定资产净额 期末数 held=146385.00 computed=146385.01 "
      "difference=-0.01 [43 = 41 - 42]"}},
    {"balance_on_the_year_start_side",
     Statement::kBalanceSheet,
     [](auto& lines) {
       // The three amounts change together so that the totals on this side still agree with each
       // other. Only 67 = 135 then fails: 830079.07 - 830079.08 = -0.01.
       Line(lines, u"121").year_start = u"188517.59";
       Line(lines, u"122").year_start = u"500967.59";
       Line(lines, u"135").year_start = u"830079.08";
     },
     {"balance_mismatch 67 资产总计 年初数 held=830079.07 computed=830079.08 difference=-0.01 "
      "other=135 负债和所有者权益(或股东权益)总计 [67 = 135]"}},
    // The scale of the computed amount is its terms', the difference's the wider.
    {"scales_of_held_and_computed",
     Statement::kIncomeStatement,
     [](auto& lines) {
       Line(lines, u"28").year_start = u"5824.4";
       Line(lines, u"30").year_start = u"17473.100";
     },
     {"total_mismatch 30 五、净利润 年初数 held=17473.100 computed=17473.06 difference=0.040 "
      "[30 = 27 - 28]"}},
    {"empty_amount_counts_as_zero",
     Statement::kIncomeStatement,
     [](auto& lines) { Line(lines, u"30").period_end = u""; },
     {"total_mismatch 30 五、净利润 期末数 computed=171821.34 difference=-171821.34 "
      "[30 = 27 - 28]"}},
    // Reported once by line and column; the identities that use it are
    // skipped on that column only.
    {"not_a_number",
     Statement::kBalanceSheet,
     [](auto& lines) {
       // The comma makes this no number, so identity 31 is skipped for the year start.
       Line(lines, u"7").year_start = u"8,500.00";
       Line(lines, u"1").period_end = u"383208.96";
     },
     {"not_a_number 7 其他应收款 年初数 held=8,500.00",
      "total_mismatch 31 流动资产合计 期末数 held=816785.63 computed=816785.64 "
      "difference=-0.01 [31 = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24]"}},
    {"an_operand_line_missing",
     Statement::kBalanceSheet,
     [](auto& lines) { lines.erase(lines.begin() + 6); },  // line 7, 其他应收款
     {"line_missing 31 流动资产合计 other=7 其他应收款 "
      "[31 = 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8 + 9 + 10 + 11 + 21 + 24]"}},
    {"a_total_line_missing",
     Statement::kIncomeStatement,
     [](auto& lines) { Line(lines, u"10") = {}; },
     {"line_missing 10 二、主营业务利润 other=10 二、主营业务利润 [10 = 1 - 4 - 5]",
      "line_missing 18 三、营业利润 other=10 二、主营业务利润 [18 = 10 + 11 - 14 - 15 - 16]"}},
    // What programs vary in: the colon's width, brackets, blanks around values.
    {"item_names_read_loosely",
     Statement::kBalanceSheet,
     [](auto& lines) {
       Line(lines, u"40").item = u"减: 累计折旧";
       Line(lines, u"115").item = u"实收资本（或股本）";
       Line(lines, u"38").line_number = u" 38\n";
     },
     {}},
    {"a_foreign_line",
     Statement::kBalanceSheet,
     [](auto& lines) { Line(lines, u"53").item = u"其他资产"; },
     {"form_not_recognised"}},
    {"a_line_twice",
     Statement::kIncomeStatement,
     [](auto& lines) { lines.back() = lines.front(); },
     {"form_not_recognised"}},
    {"nothing_but_empty_lines",
     Statement::kIncomeStatement,
     [](auto& lines) { lines.assign(16, StatementLine{}); },
     {"form_not_recognised"}},
    // The income statement's lines are no balance sheet.
    {"the_other_statement",
     Statement::kBalanceSheet,
     [](auto& lines) { lines = Sample().income_statement; },
     {"form_not_recognised"}},
};

INSTANTIATE_TEST_SUITE_P(Edits, StatementArithmeticEditTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase>& info) {
                           // GoogleTest accepts only letters, digits and underscores here and
                           // needs distinct names, which binds the name of every edit case.
                           return std::string(info.param.name);
                         });

// Whichever total of the sample is one cent off, on either side, is named.
TEST(StatementArithmeticTest, FindsACentOffInAnyTotalOfTheSample) {
  for (const Statement statement : {Statement::kBalanceSheet, Statement::kIncomeStatement}) {
    const std::vector<StatementLine>& sample =
        statement == Statement::kBalanceSheet ? Sample().balance_sheet : Sample().income_statement;
    // The identities belong to the form and not to the temporary report, so the loop may outlive
    // that report. It relies on the sample fitting a form, as the first test asserts.
    for (const FormIdentity& identity : CheckArithmetic(statement, sample).form->identities) {
      for (const Column column : {Column::kYearStart, Column::kPeriodEnd}) {
        // A fresh copy for each total and column, so that one cent never adds to another.
        std::vector<StatementLine> lines = sample;
        StatementLine& total = Line(lines, std::u16string(identity.line));
        std::u16string& amount = column == Column::kYearStart ? total.year_start : total.period_end;
        // The sum is made in Decimal, so no binary rounding enters. An empty amount reads as 0 and
        // becomes 0.01; text that is no number would have no value to take here.
        amount =
            platform::WideFromUtf8((*Decimal::Parse(amount) + *Decimal::Parse(u"0.01")).ToString());
        const ArithmeticReport report = CheckArithmetic(statement, lines);
        // Looks for one matching finding among possibly several, because a shifted total can also
        // upset an identity that uses it: raising 41 makes 43 fail with -0.01.
        const bool named = std::any_of(
            report.findings.begin(), report.findings.end(), [&](const Finding& finding) {
              // A finding without a column compares unequal here. The difference is held minus
              // computed, so a raised total gives a positive cent.
              return finding.line == identity.line && finding.column == column &&
                     finding.difference == "0.01";
            });
        EXPECT_TRUE(named) << Utf8FromWide(std::u16string(identity.line));
      }
    }
  }
}

// The forms' tables are data that no compiler checks: every identity must
// name lines of its own form, in the expression syntax the checker reads.
TEST(StatementFormsTest, EveryIdentityNamesLinesOfItsForm) {
  for (const StatementForm* known : KnownForms()) {
    const StatementForm& form = *known;
    // Counts the matches instead of stopping at the first, so a line number that the form lists
    // twice fails as well as one it lacks.
    auto is_line = [&form](std::u16string_view number) {
      int found = 0;
      for (const FormLine& line : form.lines) found += line.line == number ? 1 : 0;
      return found == 1;
    };
    for (const FormIdentity& identity : form.identities) {
      const std::string where = std::string(form.name) + " " + Utf8FromWide(identity.line);
      EXPECT_TRUE(is_line(identity.line)) << where;
      std::u16string_view rest = identity.expression;
      // Counts the words taken so far: even positions must be line numbers, odd ones operators.
      // For "39 - 40" these are 39 at 0, the minus at 1 and 40 at 2.
      int word = 0;
      while (!rest.empty()) {
        // At the last word there is no blank left and the search gives npos, with which substr
        // takes all that remains.
        const std::size_t end = rest.find(u' ');
        const std::u16string_view part = rest.substr(0, end);
        if (word % 2 == 0) {
          EXPECT_TRUE(is_line(part)) << where << ": " << Utf8FromWide(std::u16string(part));
        } else {
          EXPECT_TRUE(part == u"+" || part == u"-") << where;
        }
        ++word;
        // Drops the word and its one blank. The last word has no blank after it, and removing more
        // than the view holds would be undefined.
        rest.remove_prefix(end == std::u16string_view::npos ? rest.size() : end + 1);
      }
      // An odd count means the expression ends on a line number. An empty expression (0 words) or
      // "39 -" (2 words) fails here.
      EXPECT_EQ(word % 2, 1) << where;
      if (identity.kind == IdentityKind::kBalance) {
        // A balance compares its line with exactly one other, so a sum is not allowed.
        EXPECT_EQ(word, 1) << where;
      }
    }
  }
}

}  // namespace
}  // namespace arithmetic
