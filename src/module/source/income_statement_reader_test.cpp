/*
 * Runs ReadIncomeStatement on filings composed from strings and compares the date, the table or
 * the refusal with what is expected. The builders below wrap rows into parts and parts into a
 * document, which LoadFiling turns into the model that the reader takes. One parameterized suite
 * covers filings that must be read and compares every slot; another covers refused filings and
 * compares the reason's exact text. Two separate tests cover the limit of 22 rows: no slot may be
 * written when it is exceeded, and the split between the two lists does not matter.
 */
#include "source/income_statement_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/text/text.h"
#include "source/filing_testing.h"

namespace source {
namespace {

using testing::Cells;
using testing::FailureOf;
using testing::Join;
using testing::LoadFiling;
using testing::Row;
using testing::RowCells;
using testing::Rows;

// The reader only checks that this element has a child; neither the title nor the form number in
// it reaches a result.
const std::string kStructure = "<SB_SYB_JG><BBMC>利润表</BBMC><BBBH>会企02表</BBBH></SB_SYB_JG>\n";
// The date is taken by position, as the second child, so the order of the two children matters
// here and their names do not.
const std::string kHeader =
    "<SB_SYB_BTXX><NSRSBH>91110105MA01K7XQ3B</NSRSBH><BBRQ>2026-11-30</BBRQ></SB_SYB_BTXX>\n";

// The line breaks put white space around the rows, which the reader must not count as rows.
// Details("") therefore stands for a list with no rows, and the supplement then starts at position
// 1.
std::string Details(const std::string& rows) {
  return "<SB_SYB_MXXX>\n" + rows + "</SB_SYB_MXXX>\n";
}
std::string Supplement(const std::string& rows) {
  return "<SB_SYB_BCZL>\n" + rows + "</SB_SYB_BCZL>\n";
}
// Both lists number their rows from 1, so line number "1" occurs twice in a complete filing. Only
// the label in the item name tells the two apart: the first income row is "损益项目1", the first
// supplement row "补充项目1", and both carry 1.10 and 1.20.
std::string IncomeRows(int count) { return Rows("SB_SYB_XM", "损益项目", count); }
std::string SupplementRows(int count) { return Rows("SB_SYB_XM", "补充项目", count); }

// A filing whose "SB_SYB" holds `parts`, indented as the filing software writes it.
std::string Filing(const std::string& parts) {
  return "<DZSBB>\n  <SB_SYB>\n" + parts + "  </SB_SYB>\n</DZSBB>\n";
}
// The defaults fill the table exactly: 16 + 6 = 22 rows. One more row in either list makes the
// reader refuse the filing.
std::string CompleteParts(int income_rows = 16, int supplement_rows = 6) {
  return kStructure + kHeader + Details(IncomeRows(income_rows)) +
         Supplement(SupplementRows(supplement_rows));
}

// One filing that must be read without failure. The name becomes part of the test's name, so it
// has to be unique in the suite and hold only letters, digits and underscores.
struct ReadCase {
  const char* name;
  std::string xml;
  std::string report_date;
  std::vector<Cells> rows;  // positions 1.. in order; every later slot empty
};

// GoogleTest finds this overload by its name and prints the short case name; without it a failing
// case would be shown as a dump of the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class IncomeStatementReads : public ::testing::TestWithParam<ReadCase> {};

// The assertion on the failure comes first and ends the test, so a partly filled table is never
// compared. ExpectTable also looks at slot 0 and the slots after the last row, which catches rows
// written one position off or beyond the end.
TEST_P(IncomeStatementReads, FillsPositionsInSourceOrder) {
  const ReadCase& c = GetParam();
  auto document = LoadFiling(c.xml);
  IncomeStatementTable table;
  StatementHeader header;

  ASSERT_EQ(FailureOf([&] { ReadIncomeStatement(document->DocumentElement(), table, header); }),
            std::nullopt);
  EXPECT_EQ(header.ReportDate, c.report_date);
  testing::ExpectTable(table, c.rows);
}

// Slots 1 to 16 hold the income rows and slots 17 to 22 the supplement rows, so "补充项目1" is
// expected in slot 17.
const std::vector<Cells> kFullRows = Join(RowCells("损益项目", 16), RowCells("补充项目", 6));

// Parts are found by name, so their order is free and the first of several equal ones counts. Rows
// and cells go by position: with 15 income rows the supplement moves up to slots 16 to 21 and slot
// 22 stays empty. Cells after the fourth are ignored, missing ones read as empty, and comments and
// processing instructions take no position. Cell text arrives with its entities resolved but
// otherwise untouched, so " 1 " keeps its blanks.
INSTANTIATE_TEST_SUITE_P(
    Filings, IncomeStatementReads,
    ::testing::Values(
        ReadCase{"complete_16_and_6", Filing(CompleteParts()), "2026-11-30", kFullRows},
        ReadCase{
            "parts_in_another_order",
            Filing(Supplement(SupplementRows(6)) + Details(IncomeRows(16)) + kHeader + kStructure),
            "2026-11-30", kFullRows},
        ReadCase{"first_of_duplicate_elements_is_read",
                 "<DZSBB><SB_SYB>" + kStructure + kHeader + Details(IncomeRows(16)) +
                     Supplement(SupplementRows(6)) +
                     "<SB_SYB_BTXX><X>1</X><Y>1999-01-31</Y></SB_SYB_BTXX>" +
                     Details(Rows("SB_SYB_XM", "第二份", 3)) +
                     Supplement(Rows("SB_SYB_XM", "第二份", 2)) + "</SB_SYB><SB_SYB>" +
                     CompleteParts(1, 1) + "</SB_SYB></DZSBB>",
                 "2026-11-30", kFullRows},
        ReadCase{"empty_details_move_the_supplement_up",
                 Filing(kStructure + kHeader + "<SB_SYB_MXXX/>" + Supplement(SupplementRows(6))),
                 "2026-11-30", RowCells("补充项目", 6)},
        ReadCase{"15_income_rows_leave_position_22_empty", Filing(CompleteParts(15, 6)),
                 "2026-11-30", Join(RowCells("损益项目", 15), RowCells("补充项目", 6))},
        ReadCase{"one_supplement_row", Filing(CompleteParts(16, 1)), "2026-11-30",
                 Join(RowCells("损益项目", 16), RowCells("补充项目", 1))},
        ReadCase{"rows_by_position_whatever_their_names_and_extra_cells",
                 Filing(kStructure + kHeader +
                        Details("<HANG><a>1</a><b>营业收入</b><c>10</c><d>20</d><e>x</e><f>y</f>"
                                "</HANG>\n<!-- a comment is no row -->\n") +
                        Supplement("<?pi no row?><R><HC>1</HC><Q>其他</Q><A>3</A><B>4</B></R>")),
                 "2026-11-30",
                 {{"1", "营业收入", "10", "20"}, {"1", "其他", "3", "4"}}},
        ReadCase{
            "empty_and_escaped_cells",
            Filing(kStructure + kHeader +
                   Details("<SB_SYB_XM><HC/><XMMC>利息 &amp; 手续费 &lt;净&gt;</XMMC>"
                           "<A></A><B>&#49;&#x32;.5</B></SB_SYB_XM>") +
                   Supplement("<SB_SYB_XM><HC>1</HC><XMMC><![CDATA[<其他> & 杂项]]></XMMC>"
                              "<A> 1 </A><B>-</B></SB_SYB_XM>")),
            "2026-11-30",
            {{"", "利息 & 手续费 <净>", "", "12.5"}, {"1", "<其他> & 杂项", " 1 ", "-"}}},
        ReadCase{"short_rows_give_empty_cells",
                 Filing(kStructure + kHeader +
                        Details("<SB_SYB_XM><HC>1</HC><XMMC>营业收入</XMMC></SB_SYB_XM>"
                                "<SB_SYB_XM/>") +
                        Supplement("<SB_SYB_XM><HC>1</HC><XMMC>其他</XMMC><A>5</A></SB_SYB_XM>")),
                 "2026-11-30",
                 {{"1", "营业收入", "", ""}, {}, {"1", "其他", "5", ""}}},
        ReadCase{"header_with_one_child_gives_an_empty_date",
                 Filing(kStructure + "<SB_SYB_BTXX><NSRSBH>911101</NSRSBH></SB_SYB_BTXX>" +
                        Details("") + Supplement(SupplementRows(1))),
                 "", RowCells("补充项目", 1)},
        ReadCase{"date_is_the_second_child_even_as_text",
                 Filing(kStructure + "<SB_SYB_BTXX><BBRQ>2026-10-31</BBRQ>第十一期</SB_SYB_BTXX>" +
                        Details("") + Supplement(SupplementRows(1))),
                 "第十一期", RowCells("补充项目", 1)},
        ReadCase{"structure_holding_only_text_passes",
                 Filing("<SB_SYB_JG>利润表</SB_SYB_JG>" + kHeader + Details("") +
                        Supplement(SupplementRows(1))),
                 "2026-11-30", RowCells("补充项目", 1)}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// One filing that must be refused, with the complete reason. A change of wording in the reason
// builders has to be made here too.
struct FailCase {
  const char* name;
  std::string xml;
  const char* reason;  // UTF-8
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class IncomeStatementFails : public ::testing::TestWithParam<FailCase> {};

// Comparing the optional with the text checks two things at once: a filing that is read without
// failure gives nullopt, which equals no reason.
TEST_P(IncomeStatementFails, WithTheReason) {
  const FailCase& c = GetParam();
  auto document = LoadFiling(c.xml);
  IncomeStatementTable table;
  StatementHeader header;

  EXPECT_EQ(FailureOf([&] { ReadIncomeStatement(document->DocumentElement(), table, header); }),
            c.reason);
}

// The cases also pin down the order of the checks: missing parts first, in the order structure,
// header, details, supplement, then empty ones, then the row count, then the cells. Names match
// case and only direct children count, so "sb_syb" or a statement one level deeper is missing. Row
// numbers in a reason restart in each list: the first supplement row after 16 income rows is
// reported as row 1, although its position is 17.
INSTANTIATE_TEST_SUITE_P(
    Filings, IncomeStatementFails,
    ::testing::Values(
        FailCase{"no_statement",
                 "<DZSBB><SB_ZCFZB/><sb_syb>" + CompleteParts() + "</sb_syb></DZSBB>",
                 "缺少元素“SB_SYB”"},
        FailCase{"statement_only_deeper_down",
                 "<DZSBB><X><SB_SYB>" + CompleteParts() + "</SB_SYB></X></DZSBB>",
                 "缺少元素“SB_SYB”"},
        FailCase{"no_structure",
                 Filing(kHeader + Details(IncomeRows(16)) + Supplement(SupplementRows(6))),
                 "“SB_SYB”中缺少元素“SB_SYB_JG”"},
        FailCase{"no_header",
                 Filing(kStructure + Details(IncomeRows(16)) + Supplement(SupplementRows(6))),
                 "“SB_SYB”中缺少元素“SB_SYB_BTXX”"},
        FailCase{"no_details", Filing(kStructure + kHeader + Supplement(SupplementRows(6))),
                 "“SB_SYB”中缺少元素“SB_SYB_MXXX”"},
        FailCase{"no_supplement", Filing(kStructure + kHeader + Details(IncomeRows(16))),
                 "“SB_SYB”中缺少元素“SB_SYB_BCZL”"},
        FailCase{
            "supplement_only_inside_the_details",
            Filing(kStructure + kHeader + Details(IncomeRows(2) + Supplement(SupplementRows(6)))),
            "“SB_SYB”中缺少元素“SB_SYB_BCZL”"},
        FailCase{"first_missing_part_is_named", Filing(Details(IncomeRows(16))),
                 "“SB_SYB”中缺少元素“SB_SYB_JG”"},
        FailCase{"empty_structure",
                 Filing("<SB_SYB_JG>\n   \n</SB_SYB_JG>" + kHeader + Details(IncomeRows(16)) +
                        Supplement(SupplementRows(6))),
                 "元素“SB_SYB_JG”没有子节点"},
        FailCase{"empty_header",
                 Filing(kStructure + "<SB_SYB_BTXX/>" + Details(IncomeRows(16)) +
                        Supplement(SupplementRows(6))),
                 "元素“SB_SYB_BTXX”没有子节点"},
        FailCase{
            "empty_supplement",
            Filing(kStructure + kHeader + Details(IncomeRows(16)) + "<SB_SYB_BCZL></SB_SYB_BCZL>"),
            "元素“SB_SYB_BCZL”没有子节点"},
        FailCase{
            "23_rows", Filing(CompleteParts(17, 6)),
            "利润表“SB_SYB_MXXX”和补充资料“SB_SYB_BCZL”共有23行，利润表及补充资料最多只能有22行"},
        FailCase{"date_holding_elements",
                 Filing(kStructure +
                        "<SB_SYB_BTXX><NSRSBH>9111</NSRSBH><BBRQ><Y>2026</Y></BBRQ></SB_SYB_BTXX>" +
                        Details(IncomeRows(16)) + Supplement(SupplementRows(6))),
                 "利润表表头“SB_SYB_BTXX”的第2个子节点含有元素，不是文本"},
        FailCase{"income_cell_holding_elements",
                 Filing(kStructure + kHeader +
                        Details(IncomeRows(2) +
                                "<SB_SYB_XM><HC>3</HC><XMMC>销售费用</XMMC><A><J>1</J></A><B>2</B>"
                                "</SB_SYB_XM>") +
                        Supplement(SupplementRows(6))),
                 "利润表“SB_SYB_MXXX”第3行的第3个单元格含有元素，不是文本"},
        FailCase{"supplement_cell_holding_elements",
                 Filing(kStructure + kHeader + Details(IncomeRows(16)) +
                        Supplement("<SB_SYB_XM><HC>1<X/></HC></SB_SYB_XM>")),
                 "利润表补充资料“SB_SYB_BCZL”第1行的第1个单元格含有元素，不是文本"},
        // The run reads the income statement first, so its fault is the one reported.
        FailCase{
            "both_statements_faulty",
            "<DZSBB><SB_SYB>" + kStructure + kHeader + Details("") + "</SB_SYB><SB_ZCFZB/></DZSBB>",
            "“SB_SYB”中缺少元素“SB_SYB_BCZL”"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// The three splits exceed 22 in different ways: 23 + 1 already in the income rows, 17 + 6 only in
// the sum of 23, and 0 + 30 in the supplement alone. A check made while the rows are being filled
// would leave slots written in each of them.
TEST(IncomeStatementOverflow, FillsNoSlotBeforeFailing) {
  for (const auto& [income, supplement] : {std::pair{23, 1}, std::pair{17, 6}, std::pair{0, 30}}) {
    SCOPED_TRACE(std::to_string(income) + " + " + std::to_string(supplement) + " rows");
    auto document = LoadFiling(Filing(CompleteParts(income, supplement)));
    IncomeStatementTable table;
    StatementHeader header;

    // Only the presence of a failure matters here; the wording is compared in the case "23_rows".
    EXPECT_NE(FailureOf([&] { ReadIncomeStatement(document->DocumentElement(), table, header); }),
              std::nullopt);
    // Holds because the reader adds up both lists before it reads the first row.
    testing::ExpectTableEmpty(table);
  }
}

// The limit applies to the sum, not to 16 and 6 separately: with 20 + 2 rows the supplement takes
// slots 21 and 22.
TEST(IncomeStatementOverflow, TwentyTwoRowsInAnySplitFit) {
  auto document = LoadFiling(Filing(CompleteParts(20, 2)));
  IncomeStatementTable table;
  StatementHeader header;

  ASSERT_EQ(FailureOf([&] { ReadIncomeStatement(document->DocumentElement(), table, header); }),
            std::nullopt);
  testing::ExpectTable(table, Join(RowCells("损益项目", 20), RowCells("补充项目", 2)));
}

}  // namespace
}  // namespace source
