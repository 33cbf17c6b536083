/*
 * Runs CheckSource on small filings and compares the whole report as one line of text. The
 * parameterised cases damage a filing with Replaced or Without, or ask SmallFiling for unusual
 * sizes, and expect a sound statement to be read in full beside the reason for a faulty one.
 * Sources that fail to load are compared with what LoadFilingSource itself throws, so the two
 * cannot drift apart in their wording.
 */
#include "entry/source_check.h"

#include <gtest/gtest.h>

#include <string>

#include "entry/filing_source.h"
#include "entry/statement_export.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "source/filing_testing.h"
#include "test_files.h"

namespace entry {
namespace {

using source::testing::SmallFiling;

// The whole report in one text, so that a table row states all of it.
std::string Describe(const SourceCheckReport& report) {
  auto text = [](const std::optional<System::AnsiString>& reason) {
    return reason ? platform::Utf8FromAnsi(reason->view()) : std::string("-");
  };
  // Without this return the unread statements would show their defaults, 0 rows and an empty date,
  // as if they had been read.
  if (report.load_failure) return "load: " + text(report.load_failure);
  const IncomeStatementCheck& income = report.income_statement;
  const BalanceSheetCheck& balance = report.balance_sheet;
  std::string described = "income: ";
  described += income.failure ? text(income.failure)
                              : std::to_string(income.rows.income_rows) + "+" +
                                    std::to_string(income.rows.supplement_rows) + " rows, " +
                                    platform::Utf8FromWide(income.report_date);
  described += " | balance: ";
  described += balance.failure ? text(balance.failure)
                               : std::to_string(balance.items) + " items, " +
                                     platform::Utf8FromWide(balance.report_date);
  return described;
}

// Changes the first match only. A `from` that is not there is reported, since the case would
// otherwise run on an undamaged filing.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// Cuts from the first `start` through the next `end`, both included. The search for `end` begins
// at `start`, so an earlier one is not taken.
std::string Without(const std::string& text, const std::string& start, const std::string& end) {
  const std::size_t from = text.find(start);
  const std::size_t to = text.find(end, from);
  EXPECT_TRUE(from != std::string::npos && to != std::string::npos) << start;
  return text.substr(0, from) + text.substr(to + end.size());
}

// Constants in one source file are initialised in the order they are defined, so kFiling must stay
// above those built from it.
const std::string kFiling = SmallFiling();
const std::string kNoIncomeStatement = Without(kFiling, "<SB_SYB>", "</SB_SYB>");
const std::string kEmptyBalanceStructure =
    Replaced(kFiling, "<SB_ZCFZB_JG>资产负债表</SB_ZCFZB_JG>", "<SB_ZCFZB_JG/>");

struct Case {
  const char* name;
  std::string source;
  std::string report;
};

// GoogleTest finds this by argument-dependent lookup and prints the short name instead of the
// whole XML source.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SourceCheckTest : public ::testing::TestWithParam<Case> {};

TEST_P(SourceCheckTest, ReportsEveryStatementOnItsOwn) {
  const sbrep::testing::TempDir dir;
  const std::string path = dir.Write("filing.xml", GetParam().source);
  EXPECT_EQ(Describe(CheckSource(platform::AnsiFromUtf8(path))), GetParam().report);
}

// The limits are passed by one: SmallFiling(17) gives 17 income and 6 supplement rows, 23 against
// the 22 allowed, and 65 balance items stand against 64. The default filing, with 16+6 rows and 64
// items, fills both tables exactly, so Passes covers the upper limit too. BothStatementsFaulty
// shows that the first failure does not stop the second read. The names become part of the test
// names, so each must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceCheckTest,
    ::testing::Values(
        Case{"Passes", kFiling, "income: 16+6 rows, 2026-11-30 | balance: 64 items, 2026-11-30"},
        Case{"EmptyListsPass", SmallFiling(0, 0),
             "income: 0+6 rows, 2026-11-30 | balance: 0 items, 2026-11-30"},
        Case{"NoIncomeStatement", kNoIncomeStatement,
             "income: 缺少元素“SB_SYB” | balance: 64 items, 2026-11-30"},
        Case{"EmptyIncomeStructure",
             Replaced(kFiling, "<SB_SYB_JG>利润表</SB_SYB_JG>", "<SB_SYB_JG></SB_SYB_JG>"),
             "income: 元素“SB_SYB_JG”没有子节点 | balance: 64 items, 2026-11-30"},
        Case{"NoSupplement", Without(kFiling, "<SB_SYB_BCZL>", "</SB_SYB_BCZL>"),
             "income: “SB_SYB”中缺少元素“SB_SYB_BCZL” | balance: 64 items, 2026-11-30"},
        Case{"IncomeHeaderHoldsElements",
             Replaced(kFiling, "<B>2026-11-30</B></SB_SYB_BTXX>", "<B><C/></B></SB_SYB_BTXX>"),
             "income: 利润表表头“SB_SYB_BTXX”的第2个子节点含有元素，不是文本 | balance: 64 items, "
             "2026-11-30"},
        Case{
            "TooManyIncomeRows", SmallFiling(17),
            "income: 利润表“SB_SYB_MXXX”和补充资料“SB_SYB_BCZL”共有23行，利润表及补充资料最多只能有"
            "22行 | balance: 64 items, 2026-11-30"},
        Case{"NoBalanceSheet", Without(kFiling, "<SB_ZCFZB>", "</SB_ZCFZB>"),
             "income: 16+6 rows, 2026-11-30 | balance: 缺少元素“SB_ZCFZB”"},
        Case{"EmptyBalanceStructure", kEmptyBalanceStructure,
             "income: 16+6 rows, 2026-11-30 | balance: 元素“SB_ZCFZB_JG”没有子节点"},
        Case{"NoBalanceDetails", Without(kFiling, "<SB_ZCFZB_MXXX>", "</SB_ZCFZB_MXXX>"),
             "income: 16+6 rows, 2026-11-30 | balance: “SB_ZCFZB”中缺少元素“SB_ZCFZB_MXXX”"},
        Case{"BalanceCellHoldsElements",
             Replaced(kFiling, "<XM>项目201</XM>", "<XM><I>项目201</I></XM>"),
             "income: 16+6 rows, 2026-11-30 | balance: "
             "资产负债表“SB_ZCFZB_MXXX”第1行的第2个单元格含有元素，不是文本"},
        Case{"TooManyBalanceItems", SmallFiling(16, 65),
             "income: 16+6 rows, 2026-11-30 | balance: "
             "资产负债表“SB_ZCFZB_MXXX”共有65行，资产负债表最多只能有64行"},
        Case{
            "BothStatementsFaulty",
            Replaced(kNoIncomeStatement, "<SB_ZCFZB_JG>资产负债表</SB_ZCFZB_JG>", "<SB_ZCFZB_JG/>"),
            "income: 缺少元素“SB_SYB” | balance: 元素“SB_ZCFZB_JG”没有子节点"},
        Case{"AnotherDocumentElement", SmallFiling(16, 64, "dzsbb"),
             "load: 文档元素是“dzsbb”，不是“DZSBB”"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A load failure says what the export would say, and nothing is read after it.
TEST(SourceCheckLoadTest, ALoadFailureIsTheExportsOwnText) {
  const sbrep::testing::TempDir dir;
  struct LoadCase {
    std::string path;
    std::string where;  // a part the text must hold
  };
  const LoadCase cases[] = {
      {dir.Write("malformed.xml",
                 "<?xml version=\"1.0\"?>\n<DZSBB>\n  <SB_SYB></SB_ZCFZB>\n</DZSBB>\n"),
       "第3行第11列"},
      {dir.Write("doctype.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE DZSBB>\n<DZSBB/>\n"),
       "DOCTYPE"},
      {dir.Write("large.xml", std::string(kMaxSourceBytes + 1, ' ')),
       std::to_string(kMaxSourceBytes + 1)},
      {(dir.path() / "none.xml").string(), "none.xml"},
      {"", "没有给出源文件"},
  };
  for (const LoadCase& c : cases) {
    const System::AnsiString path = platform::AnsiFromUtf8(c.path);
    std::string expected;
    // The loader's own exception supplies the expected text, so a source that loads after all is a
    // failure.
    try {
      LoadFilingSource(path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const Sysutils::Exception& error) {
      expected = "load: " + platform::Utf8FromAnsi(error.Message().view());
    }
    const std::string report = Describe(CheckSource(path));
    EXPECT_EQ(report, expected) << c.path;
    // Equal texts would also pass if both had lost the detail, so the place, size or name is
    // looked for as well.
    EXPECT_NE(report.find(c.where), std::string::npos) << report;
  }
}

}  // namespace
}  // namespace entry
