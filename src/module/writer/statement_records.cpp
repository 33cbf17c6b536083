// The records of the monthly statements document. Every record repeats the
// statement's header elements, so the part of a record up to the item's content
// is composed once per statement and copied into each record. The tags are the
// data interface's own, quirks included: "编制单位" carries its locator without
// the gssm prefix and the line number closes with "</行次 >".
#include "writer/statement_records.h"

#include <array>
#include <string_view>

#include "writer/balance_sheet_layout.h"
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

constexpr std::string_view kBalanceSheetHeadingTail =
    "</项目><行次 gssm:locID='063'/><年初数 gssm:locID='064'/><期末数 gssm:locID='065'/>"
    "</资产负债表>";

// The tags that differ between the kinds of data record.
struct DataRecordTags {
  bool with_line_number;
  std::string_view year_start;  // start tag of "年初数"
  std::string_view period_end;  // start tag of "期末数"
  std::string_view record_end;
};

constexpr DataRecordTags kBalanceSheetTags = {true, "<年初数 gssm:locID='064'>",
                                              "<期末数 gssm:locID='065'>", "</资产负债表>"};
constexpr DataRecordTags kIncomeStatementTags = {true, "<年初数 gssm:locID='066'>",
                                                 "<期末数 gssm:locID='067'>", "</利润表>"};
constexpr DataRecordTags kSupplementTags = {false, "<年初数 gssm:locID='066'>",
                                            "<期末数 gssm:locID='076'>", "</利润表补充资料>"};

// One data record: the composed prefix (which ends with the item's start tag),
// then the row's values in slot `slot`. Empty values give a start tag directly
// followed by its end tag.
template <int kRows>
void AppendDataRecord(std::string& document_text, const std::string& prefix,
                      const source::StatementTable<kRows>& table, int slot,
                      const DataRecordTags& tags) {
  document_text += prefix;
  AppendXmlText(document_text, table.ItemName[slot]);
  document_text += "</项目>";
  if (tags.with_line_number) {
    document_text += "<行次 gssm:locID='063'>";
    AppendXmlText(document_text, table.LineNumber[slot]);
    document_text += "</行次 >";
  }
  document_text += tags.year_start;
  AppendXmlText(document_text, table.YearStartAmount[slot]);
  document_text += "</年初数>";
  document_text += tags.period_end;
  AppendXmlText(document_text, table.PeriodEndAmount[slot]);
  document_text += "</期末数>";
  document_text += tags.record_end;
}

}  // namespace

void AppendBalanceSheetRecords(std::string& document_text, const source::BalanceSheetTable& table,
                               const StatementHeader& header) {
  const std::string prefix = ComposeRecordPrefix(
      "<资产负债表 gssm:locID='t007'>", "<报表编号 gssm:locID='058'>资产负债表</报表编号>", header);

  for (const BalanceSheetRecord& record : kBalanceSheetRecords) {
    if (record.heading) {
      document_text += prefix;
      document_text += record.heading->label;
      document_text += kBalanceSheetHeadingTail;
    } else {
      AppendDataRecord(document_text, prefix, table, record.row, kBalanceSheetTags);
    }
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
      AppendDataRecord(document_text, income_prefix, table, position, kIncomeStatementTags);
    } else {
      AppendDataRecord(document_text, supplement_prefix, table, position, kSupplementTags);
    }
  }
}

}  // namespace writer
