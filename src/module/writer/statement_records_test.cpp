/*
 * Checks the bytes of the balance sheet and income statement records, and of whole documents
 * composed from filings. The expected records are built from tags spelled out here, not from the
 * writer's constants, so a changed tag or section place in the writer shows up as a difference.
 * The record tests fill a table, append its records to a string, cut that string at the record
 * tags with SplitRecords and compare record by record. The golden test instead takes a filing
 * through load, read and compose, and compares the result with a stored file.
 */
#include "writer/statement_records.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "source/filing_limit.h"
#include "source/filing_reader.h"
#include "writer/statements_document.h"

namespace writer {
namespace {

using source::BalanceSheetTable;
using source::IncomeStatementTable;

// Both values need escaping, so every record shows that the header went in escaped.
const RecordHeader kHeader{"华信商贸有限公司 & <测试>", "2026-11-30 <月末>"};
// Holds the values of kHeader in escaped form, so the two must be changed together.
constexpr std::string_view kHeaderElements =
    "<编制单位 locID='059'>华信商贸有限公司 &amp; &lt;测试&gt;</编制单位>"
    "<报告日 gssm:locID='060'>2026-11-30 &lt;月末&gt;</报告日>"
    "<货币单位 gssm:locID='061'>元</货币单位>";

// The first piece is made a std::string because two adjacent literals cannot be joined with +. The
// later pieces then append to it.
const std::string kBalancePrefix = std::string("<资产负债表 gssm:locID='t007'>") +
                                   "<报表编号 gssm:locID='058'>资产负债表</报表编号>" +
                                   std::string(kHeaderElements) + "<项目 gssm:locID='062'>";
const std::string kIncomePrefix = std::string("<利润表 gssm:locID='t008'>") +
                                  "<报表编号 gssm:locID='058'>利润表</报表编号>" +
                                  std::string(kHeaderElements) + "<项目 gssm:locID='062'>";
const std::string kSupplementPrefix = std::string("<利润表补充资料 gssm:locID='t101'>") +
                                      "<报表编号 gssm:locID='058'>利润表补充资料</报表编号>" +
                                      std::string(kHeaderElements) + "<项目 gssm:locID='062'>";

// The empty elements of a heading are self-closing, unlike those of an empty data record, which
// keep separate start and end tags.
std::string BalanceHeading(std::string_view label) {
  return kBalancePrefix + std::string(label) +
         "</项目><行次 gssm:locID='063'/><年初数 gssm:locID='064'/><期末数 gssm:locID='065'/>"
         "</资产负债表>";
}
// The arguments go in as they are, without escaping: a caller whose table value holds & or <
// passes the escaped form here.
std::string BalanceData(std::string_view item, std::string_view line, std::string_view start,
                        std::string_view end) {
  return kBalancePrefix + std::string(item) + "</项目><行次 gssm:locID='063'>" + std::string(line) +
         "</行次 ><年初数 gssm:locID='064'>" + std::string(start) +
         "</年初数><期末数 gssm:locID='065'>" + std::string(end) + "</期末数></资产负债表>";
}
std::string IncomeData(std::string_view item, std::string_view line, std::string_view start,
                       std::string_view end) {
  return kIncomePrefix + std::string(item) + "</项目><行次 gssm:locID='063'>" + std::string(line) +
         "</行次 ><年初数 gssm:locID='066'>" + std::string(start) +
         "</年初数><期末数 gssm:locID='067'>" + std::string(end) + "</期末数></利润表>";
}
// Takes no line number, since the supplement has no such element. The period-end locator is 076
// here, against 067 in the income statement.
std::string SupplementData(std::string_view item, std::string_view start, std::string_view end) {
  return kSupplementPrefix + std::string(item) + "</项目><年初数 gssm:locID='066'>" +
         std::string(start) + "</年初数><期末数 gssm:locID='076'>" + std::string(end) +
         "</期末数></利润表补充资料>";
}

// Cuts `text` into records, each from one of the start tags to its end tag, and
// fails if any byte stands between or around them.
std::vector<std::string> SplitRecords(const std::string& text) {
  // The blank after "<利润表" and the ">" right after "</利润表" keep the income statement's tags from
  // matching those of the supplement, whose name begins with the same characters.
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {"<资产负债表 gssm:locID='t007'>", "</资产负债表>"},
      {"<利润表 gssm:locID='t008'>", "</利润表>"},
      {"<利润表补充资料 gssm:locID='t101'>", "</利润表补充资料>"}};
  std::vector<std::string> records;
  std::size_t at = 0;
  while (at < text.size()) {
    bool found = false;
    for (const auto& [start, end] : kinds) {
      if (text.compare(at, start.size(), start) == 0) {
        const std::size_t stop = text.find(end, at);
        // A start tag without its end tag leaves `found` false, so it is reported below like a
        // stray byte.
        if (stop == std::string::npos) break;
        records.push_back(text.substr(at, stop + end.size() - at));
        at = stop + end.size();
        found = true;
        break;
      }
    }
    if (!found) {
      // ADD_FAILURE lets the function go on and return the records cut so far, which a fatal
      // assertion could not do in a function with a return value.
      ADD_FAILURE() << "no record starts at byte " << at << ": " << text.substr(at, 80);
      break;
    }
  }
  return records;
}

// The data interface's section headings and the data rows each stands in front of.
struct Section {
  const char* label;
  int first_row;
};
// Each first_row is the heading's position among the 73 records less the headings before it:
// "固定资产:" is record 20 with two headings before it, so it stands in front of row 18.
constexpr Section kSections[] = {
    {"流动资产:", 1},
    {"长期投资：", 15},
    {"固定资产:", 18},
    {"无形资产及其它财产:", 27},
    {"递延税款:", 31},
    {"流动负债:", 33},
    {"长期负债:", 48},
    {"递延税款：", 54},
    {"所有者权益(或股东权益):", 56},
};

TEST(BalanceSheetRecords, EmptyTableStillGives73RecordsWithStartAndEndTags) {
  // Text already in the document must survive, since the writers append. Its six bytes are checked
  // and then cut off before splitting.
  std::string text = "<root>";
  AppendBalanceSheetRecords(text, BalanceSheetTable{}, kHeader);

  ASSERT_EQ(text.substr(0, 6), "<root>");
  const std::vector<std::string> records = SplitRecords(text.substr(6));
  ASSERT_EQ(records.size(), 73u);
  const std::vector<int> heading_positions = {1, 16, 20, 30, 35, 38, 54, 61, 64};
  int k = 0;
  for (int position = 1; position <= 73; ++position) {
    SCOPED_TRACE("record " + std::to_string(position));
    // The bound on k is tested first, because after the ninth heading k is 9 and would index past
    // both lists.
    if (k < 9 && heading_positions[k] == position) {
      EXPECT_EQ(records[position - 1], BalanceHeading(kSections[k++].label));
    } else {
      EXPECT_EQ(records[position - 1], BalanceData("", "", "", ""));
    }
  }
}

TEST(BalanceSheetRecords, HeadingsStandBeforeTheirRowsAndValuesAreEscaped) {
  BalanceSheetTable table;
  for (int row = 1; row <= 64; ++row) {
    const std::string n = std::to_string(row);
    table.LineNumber[row] = n;
    table.ItemName[row] = "项目" + n;
    table.YearStartAmount[row] = n + ".01";
    table.PeriodEndAmount[row] = n + ".02";
  }
  table.ItemName[2] = "应收 & 预付 <款>";
  table.PeriodEndAmount[64] = "1>0";
  // Carriage returns are expected as &#13; while line feeds stay literal, so this value covers
  // both, alone and as a pair.
  table.YearStartAmount[5] = "\r5\r\n.01\n";
  table.LineNumber[0] = "slot 0 is never written";
  table.ItemName[7] = "Ünïcode 𝄞 项目 \u00a0";  // two-, four- and three-byte characters

  std::string text;
  AppendBalanceSheetRecords(text, table, kHeader);

  std::vector<std::string> expected;
  int next_section = 0;
  for (int row = 1; row <= 64; ++row) {
    if (next_section < 9 && kSections[next_section].first_row == row) {
      expected.push_back(BalanceHeading(kSections[next_section++].label));
    }
    const std::string n = std::to_string(row);
    expected.push_back(BalanceData("项目" + n, n, n + ".01", n + ".02"));
  }
  // The index is the row less 1 plus the headings before it. Rows 2, 5 and 7 follow one heading,
  // so index equals row; row 64 follows all nine, giving 63 + 9 = 72.
  expected[2] = BalanceData("应收 &amp; 预付 &lt;款&gt;", "2", "2.01", "2.02");
  expected[72] = BalanceData("项目64", "64", "64.01", "1&gt;0");
  expected[5] = BalanceData("项目5", "5", "&#13;5&#13;\n.01\n", "5.02");
  expected[7] = BalanceData("Ünïcode 𝄞 项目 \u00a0", "7", "7.01", "7.02");

  const std::vector<std::string> records = SplitRecords(text);
  // Fatal, so that the loop below cannot index past the shorter list.
  ASSERT_EQ(records.size(), expected.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i], expected[i]) << "record " << i + 1;
  }
}

TEST(IncomeStatementRecords, EmptyTableStillGives16And6RecordsWithStartAndEndTags) {
  std::string text = "<root>";
  AppendIncomeStatementRecords(text, IncomeStatementTable{}, kHeader);

  ASSERT_EQ(text.substr(0, 6), "<root>");
  const std::vector<std::string> records = SplitRecords(text.substr(6));
  ASSERT_EQ(records.size(), 22u);
  for (int position = 1; position <= 22; ++position) {
    // Position 16 is the last income record and 17 the first of the supplement.
    EXPECT_EQ(records[position - 1],
              position <= 16 ? IncomeData("", "", "", "") : SupplementData("", "", ""))
        << "record " << position;
  }
}

TEST(IncomeStatementRecords, PositionDecidesTheKindAndSupplementHasNoLineNumber) {
  IncomeStatementTable table;
  for (int p = 1; p <= 22; ++p) {
    const std::string n = std::to_string(p);
    // Supplement rows get a marker text as line number, which the search at the end of the test
    // must not find anywhere in the output.
    table.LineNumber[p] = p <= 16 ? n : "行次" + n + "不写出";
    table.ItemName[p] = "项目" + n;
    table.YearStartAmount[p] = n + ".01";
    table.PeriodEndAmount[p] = n + ".02";
  }
  table.LineNumber[3] = "3&4";
  table.ItemName[22] = "<其他>";
  table.PeriodEndAmount[17] = "A&B";

  std::string text;
  AppendIncomeStatementRecords(text, table, kHeader);

  const std::vector<std::string> records = SplitRecords(text);
  ASSERT_EQ(records.size(), 22u);
  for (int p = 1; p <= 22; ++p) {
    const std::string n = std::to_string(p);
    std::string want = p <= 16 ? IncomeData("项目" + n, n, n + ".01", n + ".02")
                               : SupplementData("项目" + n, n + ".01", n + ".02");
    if (p == 3) want = IncomeData("项目3", "3&amp;4", "3.01", "3.02");
    if (p == 17) want = SupplementData("项目17", "17.01", "A&amp;B");
    if (p == 22) want = SupplementData("&lt;其他&gt;", "22.01", "22.02");
    EXPECT_EQ(records[p - 1], want) << "record " << p;
  }
  EXPECT_EQ(text.find("不写出"), std::string::npos);
}

// Binary mode keeps CR LF as stored. A file that cannot be opened reads as empty, which fails the
// comparison, since the composed text has at least its closing line break.
std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// Whole documents composed from filings through both readers and all writers,
// against output checked by hand and kept as the expected files. The Windows
// test host compares the DLL's files with the same expected files.
struct GoldenCase {
  const char* name;
  const char* filing;    // below the fixtures folder
  const char* expected;  // below the fixtures folder
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// struct's raw bytes.
void PrintTo(const GoldenCase& c, std::ostream* os) { *os << c.name; }

class SampleFilingGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(SampleFilingGolden, WholeDocumentMatchesTheExpectedFile) {
  const GoldenCase& c = GetParam();
  const std::string fixtures = SBREP_FIXTURES;
  auto document = platform::XmlDocument::Load(platform::AnsiFromUtf8(fixtures + "/" + c.filing),
                                              source::kFilingSourceLimit);
  ASSERT_EQ(document->DocumentElement().NodeName(), u"DZSBB");

  const source::FilingRead filing = source::ReadFiling(*document);
  filing.ThrowFirstFailure();
  std::string text = ComposeStatementsDocument(filing, u"华信商贸有限公司 & <测试>",
                                               u"http://schemas.accounting.org.cn");
  // Saving a one-line document adds CR LF after it. The composed text has not been through the
  // save, so the ending is added here to match the file form.
  text += "\r\n";

  const std::string expected_path = fixtures + "/" + c.expected;
  if (text != ReadFile(expected_path)) {
    const std::string actual_path = ::testing::TempDir() + c.name + "_actual.XML";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // failure is reported. The case name in the path keeps the cases from overwriting each other's
    // output.
    std::ofstream(actual_path, std::ios::binary) << text;
    FAIL() << "output differs from " << expected_path << "; written to " << actual_path;
  }
}

// The last argument makes the case name the suffix of the test name, so names must be unique and
// hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Filings, SampleFilingGolden,
    ::testing::Values(
        // The project's sample: a complete month of a small trading company.
        GoldenCase{"sample", "../../samples/sample_filing.xml", "statements/sample_expected.XML"},
        // Parts in another order, duplicates, comments and PIs, CDATA and
        // references, short and long rows, 15 income rows, 10 balance items.
        GoldenCase{"edge", "statements/edge_filing.xml", "statements/edge_expected.XML"}),
    [](const ::testing::TestParamInfo<GoldenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace writer
