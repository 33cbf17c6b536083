/*
 * Tests the balance sheet reader on small XML filings put together from string helpers. The first
 * table of cases reads through ReadFiling, as a filing's step does, and compares the date, the
 * rows and the document's inactive state. The second calls ReadBalanceSheet directly and compares
 * the full text of the failure. A last test checks that an overfull list leaves the table empty.
 * The helpers build a valid filing by default, so a case spells out just the part it changes.
 */
#include "source/balance_sheet_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/text.h"
#include "source/filing_reader.h"
#include "source/filing_testing.h"

namespace source {
namespace {

using testing::Cells;
using testing::FailureOf;
using testing::Join;
using testing::LoadFiling;
using testing::RowCells;
using testing::Rows;

const std::string kStructure =
    "<SB_ZCFZB_JG><BBMC>资产负债表</BBMC><BBBH>会企01表</BBBH></SB_ZCFZB_JG>\n";
// The date stands second on purpose: the reader takes the header's second child as the date,
// whatever the element is called.
const std::string kHeader =
    "<SB_ZCFZB_BTXX><NSRSBH>91110105MA01K7XQ3B</NSRSBH><BBRQ>2026-11-30</BBRQ></SB_ZCFZB_BTXX>\n";

std::string Details(const std::string& items) {
  return "<SB_ZCFZB_MXXX>\n" + items + "</SB_ZCFZB_MXXX>\n";
}
std::string Items(int count) { return Rows("SB_ZCFZB_XM", "资产项目", count); }

// A filing whose "SB_ZCFZB" holds `parts`, after a sound income statement.
std::string Filing(const std::string& parts) {
  return "<DZSBB>\n  <SB_SYB><SB_SYB_JG>x</SB_SYB_JG></SB_SYB>\n  <SB_ZCFZB>\n" + parts +
         "  </SB_ZCFZB>\n</DZSBB>\n";
}
// The default of 64 items fills the table exactly; one more makes the reader refuse the filing.
std::string CompleteParts(int items = 64) { return kStructure + kHeader + Details(Items(items)); }

// Passes everything to the loaded document and notes whether it was made inactive.
class WatchedDocument : public platform::XmlDocument {
 public:
  explicit WatchedDocument(std::unique_ptr<platform::XmlDocument> inner)
      : inner_(std::move(inner)) {}
  platform::XmlNode DocumentElement() const override { return inner_->DocumentElement(); }
  // The flag follows the latest call, so activating the document again would clear it. It is set
  // after the inner call and stays as it was if that call throws.
  void SetActive(bool active) override {
    inner_->SetActive(active);
    deactivated_ = !active;
  }
  bool deactivated() const { return deactivated_; }

 private:
  std::unique_ptr<platform::XmlDocument> inner_;
  bool deactivated_ = false;
};

struct ReadCase {
  const char* name;
  std::string xml;
  std::string report_date;
  std::vector<Cells> rows;  // rows 1.. in order; every later row empty
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class BalanceSheetReads : public ::testing::TestWithParam<ReadCase> {};

// The table and date are moved out after ThrowFirstFailure, so a read that throws there leaves
// both empty. The ASSERT then ends the test before they are compared.
TEST_P(BalanceSheetReads, FillsRowsByPositionAndDeactivates) {
  const ReadCase& c = GetParam();
  WatchedDocument document(LoadFiling(c.xml));
  BalanceSheetTable table;
  StatementHeader header;

  // Read as the filing's step reads it, which makes the document inactive.
  ASSERT_EQ(FailureOf([&] {
              FilingRead read = ReadFiling(document, FilingParts::kBalanceSheet);
              read.ThrowFirstFailure();
              table = std::move(read.balance_sheet.table);
              header.ReportDate = std::move(read.balance_sheet.header.ReportDate);
            }),
            std::nullopt);
  EXPECT_TRUE(document.deactivated());
  EXPECT_EQ(header.ReportDate, c.report_date);
  testing::ExpectTable(table, c.rows);
}

// The expected rows follow from counting children, not from names or line numbers. An item with
// line number 3 in second place has i = 1 and lands in row 2. In the short-items case the empty
// element and the bare text each take a row of empty cells, while the comment and the processing
// instruction between two items take none. With duplicates the first match wins: 5 rows, not the 9
// of the second list or the 7 of the second statement. A header whose single child is a date gives
// an empty date, since there is no second child.
INSTANTIATE_TEST_SUITE_P(
    Filings, BalanceSheetReads,
    ::testing::Values(
        ReadCase{"complete_64_items", Filing(CompleteParts()), "2026-11-30",
                 RowCells("资产项目", 64)},
        ReadCase{"ten_items_leave_the_rest_empty", Filing(CompleteParts(10)), "2026-11-30",
                 RowCells("资产项目", 10)},
        ReadCase{"empty_detail_list",
                 Filing(kStructure + kHeader + "<SB_ZCFZB_MXXX/>"),
                 "2026-11-30",
                 {}},
        ReadCase{"parts_in_another_order", Filing(Details(Items(64)) + kHeader + kStructure),
                 "2026-11-30", RowCells("资产项目", 64)},
        ReadCase{"first_of_duplicate_elements_is_read",
                 "<DZSBB><SB_ZCFZB>" + CompleteParts(5) +
                     "<SB_ZCFZB_BTXX><X>1</X><Y>1999-01-31</Y></SB_ZCFZB_BTXX>" +
                     Details(Items(9)) + "</SB_ZCFZB><SB_ZCFZB>" + CompleteParts(7) +
                     "</SB_ZCFZB></DZSBB>",
                 "2026-11-30", RowCells("资产项目", 5)},
        ReadCase{"rows_by_position_not_by_line_number",
                 Filing(kStructure + kHeader +
                        Details(testing::Row("SB_ZCFZB_XM", "1", "货币资金", "10", "20") +
                                testing::Row("SB_ZCFZB_XM", "3", "应收票据", "30", "40"))),
                 "2026-11-30",
                 {{"1", "货币资金", "10", "20"}, {"3", "应收票据", "30", "40"}}},
        ReadCase{"items_with_other_names_and_extra_cells",
                 Filing(kStructure + kHeader +
                        Details("<ITEM><a>1</a><b>货币资金</b><c>10</c><d>20</d><e>x</e><f>y</f>"
                                "</ITEM><!-- no item --><?pi no item?>"
                                "<Z><a>2</a><b>短期投资</b><c>0</c><d>0</d></Z>")),
                 "2026-11-30",
                 {{"1", "货币资金", "10", "20"}, {"2", "短期投资", "0", "0"}}},
        ReadCase{"empty_and_escaped_cells",
                 Filing(kStructure + kHeader +
                        Details("<SB_ZCFZB_XM><HC></HC><XMMC>应收 &amp; 预付 &lt;款&gt;</XMMC>"
                                "<A/><B><![CDATA[1<2]]></B></SB_ZCFZB_XM>")),
                 "2026-11-30",
                 {{"", "应收 & 预付 <款>", "", "1<2"}}},
        ReadCase{"short_items_give_empty_cells",
                 Filing(kStructure + kHeader +
                        Details("<SB_ZCFZB_XM><HC>1</HC><XMMC>货币资金</XMMC><A>7</A></SB_ZCFZB_XM>"
                                "<SB_ZCFZB_XM/>一段文字")),
                 "2026-11-30",
                 {{"1", "货币资金", "7", ""}, {}, {}}},
        ReadCase{"header_with_one_child_gives_an_empty_date",
                 Filing(kStructure + "<SB_ZCFZB_BTXX><BBRQ>2026-11-30</BBRQ></SB_ZCFZB_BTXX>" +
                        Details(Items(1))),
                 "", RowCells("资产项目", 1)},
        ReadCase{"date_is_the_second_child",
                 Filing(kStructure +
                        "<SB_ZCFZB_BTXX><BBRQ>2026-10-31</BBRQ><QT>二〇二六年十一月</QT>"
                        "<C>x</C></SB_ZCFZB_BTXX>" +
                        Details(Items(1))),
                 "二〇二六年十一月", RowCells("资产项目", 1)}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

struct FailCase {
  const char* name;
  std::string xml;
  // Compared as a whole, so a change to the wording of a reason in the reader has to be made here
  // too.
  const char* reason;  // UTF-8
};

void PrintTo(const FailCase& c, std::ostream* os) { *os << c.name; }

class BalanceSheetFails : public ::testing::TestWithParam<FailCase> {};

TEST_P(BalanceSheetFails, WithTheReason) {
  const FailCase& c = GetParam();
  WatchedDocument document(LoadFiling(c.xml));
  BalanceSheetTable table;
  StatementHeader header;

  // A read that succeeds yields no reason and so fails this comparison as well.
  EXPECT_EQ(FailureOf([&] { ReadBalanceSheet(document.DocumentElement(), table, header); }),
            c.reason);
}

// Two cases put a required element one level too deep, inside X or inside the header, and expect
// it to count as missing because the search covers direct children alone. A header holding nothing
// but blanks counts as having no child nodes. In the last case 63 good items come first, so the
// bad one has i = 63 and is reported as row 64; its fourth child, B, contains an element, hence
// cell 4.
INSTANTIATE_TEST_SUITE_P(
    Filings, BalanceSheetFails,
    ::testing::Values(
        FailCase{"no_statement",
                 "<DZSBB><SB_SYB/><X><SB_ZCFZB>" + CompleteParts() + "</SB_ZCFZB></X></DZSBB>",
                 "缺少元素“SB_ZCFZB”"},
        FailCase{"no_structure", Filing(kHeader + Details(Items(64))),
                 "“SB_ZCFZB”中缺少元素“SB_ZCFZB_JG”"},
        FailCase{"no_header", Filing(kStructure + Details(Items(64))),
                 "“SB_ZCFZB”中缺少元素“SB_ZCFZB_BTXX”"},
        FailCase{"no_details", Filing(kStructure + kHeader), "“SB_ZCFZB”中缺少元素“SB_ZCFZB_MXXX”"},
        FailCase{
            "details_only_inside_the_header",
            Filing(kStructure + "<SB_ZCFZB_BTXX><A>1</A>" + Details(Items(2)) + "</SB_ZCFZB_BTXX>"),
            "“SB_ZCFZB”中缺少元素“SB_ZCFZB_MXXX”"},
        FailCase{"empty_structure", Filing("<SB_ZCFZB_JG/>" + kHeader + Details(Items(64))),
                 "元素“SB_ZCFZB_JG”没有子节点"},
        FailCase{"empty_header",
                 Filing(kStructure + "<SB_ZCFZB_BTXX>  </SB_ZCFZB_BTXX>" + Details(Items(64))),
                 "元素“SB_ZCFZB_BTXX”没有子节点"},
        FailCase{"65_items", Filing(CompleteParts(65)),
                 "资产负债表“SB_ZCFZB_MXXX”共有65行，资产负债表最多只能有64行"},
        FailCase{"date_holding_elements",
                 Filing(kStructure + "<SB_ZCFZB_BTXX><A>1</A><B><C/></B></SB_ZCFZB_BTXX>" +
                        Details(Items(3))),
                 "资产负债表表头“SB_ZCFZB_BTXX”的第2个子节点含有元素，不是文本"},
        FailCase{"cell_holding_elements",
                 Filing(kStructure + kHeader +
                        Details(Items(63) + "<SB_ZCFZB_XM><HC>64</HC><XMMC>合计</XMMC><A>1</A>"
                                            "<B>2<sub>3</sub></B></SB_ZCFZB_XM>")),
                 "资产负债表“SB_ZCFZB_MXXX”第64行的第4个单元格含有元素，不是文本"}),
    [](const ::testing::TestParamInfo<FailCase>& info) { return std::string(info.param.name); });

// The item count is checked before the loop that fills rows, so with 80 items not even the first
// 64 are stored. Moving that check into the loop would break this test. A bad cell is different:
// it is found during the loop, after earlier rows have been read.
TEST(BalanceSheetOverflow, FillsNoRowBeforeFailing) {
  WatchedDocument document(LoadFiling(Filing(CompleteParts(80))));
  BalanceSheetTable table;
  StatementHeader header;

  // Any failure will do here, as the wording for too many rows is covered by the case with 65
  // items.
  EXPECT_NE(FailureOf([&] { ReadBalanceSheet(document.DocumentElement(), table, header); }),
            std::nullopt);
  testing::ExpectTableEmpty(table);
}

}  // namespace
}  // namespace source
