// The records of the monthly statements document. Every record repeats the
// statement's header elements, so the part of a record up to the item's content
// is composed once per statement and copied into each record. The tags are the
// data interface's own, quirks included: "编制单位" carries its locator without
// the gssm prefix and the line number closes with "</行次 >".
#include "writer/statement_records.h"

#include <array>
#include <string_view>

#include "writer/xml_text.h"

namespace writer {
namespace {

using source::StatementHeader;

// From the record's start tag to the start tag of "项目".
std::string ComposeRecordPrefix(std::string_view record_start_tag,
                                std::string_view report_number_piece,
                                const StatementHeader& header) {
  std::string prefix;
  prefix += record_start_tag;
  prefix += report_number_piece;
  prefix += "<编制单位 locID='059'>";
  AppendXmlText(prefix, header.EntityName);
  prefix += "</编制单位>";
  prefix += "<报告日 gssm:locID='060'>";
  AppendXmlText(prefix, header.ReportDate);
  prefix += "</报告日>";
  prefix += "<货币单位 gssm:locID='061'>元</货币单位>";
  prefix += "<项目 gssm:locID='062'>";
  return prefix;
}

struct BalanceSheetSection {
  int position;  // 1-based place of the heading among all 73 records
  std::string_view label;
};

// Heading k stands in front of data row position - k, since k headings precede
// it. The colons differ on purpose: "长期投资：" and the second "递延税款：" end in
// the full-width colon, the others in the ASCII one.
constexpr std::array<BalanceSheetSection, 9> kBalanceSheetSections = {{
    {1, "流动资产:"},
    {16, "长期投资："},
    {20, "固定资产:"},
    {30, "无形资产及其它财产:"},
    {35, "递延税款:"},
    {38, "流动负债:"},
    {54, "长期负债:"},
    {61, "递延税款："},
    {64, "所有者权益(或股东权益):"},
}};

constexpr std::string_view kBalanceSheetHeadingTail =
    "</项目><行次 gssm:locID='063'/><年初数 gssm:locID='064'/><期末数 gssm:locID='065'/>"
    "</资产负债表>";

}  // namespace

void AppendBalanceSheetRecords(std::string& document_text, const source::BalanceSheetTable& table,
                               const StatementHeader& header) {
  const std::string prefix = ComposeRecordPrefix(
      "<资产负债表 gssm:locID='t007'>", "<报表编号 gssm:locID='058'>资产负债表</报表编号>", header);

  for (int row = 1; row <= source::kBalanceSheetRowCount; ++row) {
    for (int k = 0; k < static_cast<int>(kBalanceSheetSections.size()); ++k) {
      if (kBalanceSheetSections[k].position - k == row) {
        document_text += prefix;
        document_text += kBalanceSheetSections[k].label;
        document_text += kBalanceSheetHeadingTail;
        break;
      }
    }
    document_text += prefix;
    AppendXmlText(document_text, table.ItemName[row]);
    document_text += "</项目><行次 gssm:locID='063'>";
    AppendXmlText(document_text, table.LineNumber[row]);
    document_text += "</行次 ><年初数 gssm:locID='064'>";
    AppendXmlText(document_text, table.YearStartAmount[row]);
    document_text += "</年初数><期末数 gssm:locID='065'>";
    AppendXmlText(document_text, table.PeriodEndAmount[row]);
    document_text += "</期末数></资产负债表>";
  }
}

void AppendIncomeStatementRecords(std::string& document_text,
                                  const source::IncomeStatementTable& table,
                                  const StatementHeader& header) {
  const std::string income_prefix = ComposeRecordPrefix(
      "<利润表 gssm:locID='t008'>", "<报表编号 gssm:locID='058'>利润表</报表编号>", header);
  const std::string supplement_prefix =
      ComposeRecordPrefix("<利润表补充资料 gssm:locID='t101'>",
                          "<报表编号 gssm:locID='058'>利润表补充资料</报表编号>", header);

  // The kind of a record follows from its position alone; the supplement has no
  // line number element, so positions 17..22 never show theirs.
  for (int position = 1; position <= source::kIncomeTableRows; ++position) {
    if (position <= source::kIncomeRowCount) {
      document_text += income_prefix;
      AppendXmlText(document_text, table.ItemName[position]);
      document_text += "</项目><行次 gssm:locID='063'>";
      AppendXmlText(document_text, table.LineNumber[position]);
      document_text += "</行次 ><年初数 gssm:locID='066'>";
      AppendXmlText(document_text, table.YearStartAmount[position]);
      document_text += "</年初数><期末数 gssm:locID='067'>";
      AppendXmlText(document_text, table.PeriodEndAmount[position]);
      document_text += "</期末数></利润表>";
    } else {
      document_text += supplement_prefix;
      AppendXmlText(document_text, table.ItemName[position]);
      document_text += "</项目><年初数 gssm:locID='066'>";
      AppendXmlText(document_text, table.YearStartAmount[position]);
      document_text += "</年初数><期末数 gssm:locID='076'>";
      AppendXmlText(document_text, table.PeriodEndAmount[position]);
      document_text += "</期末数></利润表补充资料>";
    }
  }
}

}  // namespace writer
