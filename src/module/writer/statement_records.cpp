// The records of the monthly statements document. Every record repeats the
// statement's header elements, so the part of a record up to the item's content
// is composed once per statement and copied into each record. The tags are the
// data interface's own, quirks included: "编制单位" carries its locator without
// the gssm prefix and the line number closes with "</行次 >".
//
// A record is written in one pass into room made for its worst case (every
// value's bytes escaped to the longest reference), inside the room the
// document reserved: nothing is allocated or checked per piece, and the slack
// is given back after each record.
#include "writer/statement_records.h"

#include <array>
#include <cstring>
#include <string_view>

#include "writer/balance_sheet_layout.h"
#include "writer/xml_text.h"

namespace writer {
namespace {

// From the record's start tag to the start tag of "项目", composed in room
// made once for the two values at their longest.
std::string ComposeRecordPrefix(std::string_view record_start_tag,
                                std::string_view report_number_piece,
                                const RecordHeader& header) {
  constexpr std::string_view kEntityStart = "<编制单位 locID='059'>";
  constexpr std::string_view kEntityEnd = "</编制单位>";
  constexpr std::string_view kDateStart = "<报告日 gssm:locID='060'>";
  constexpr std::string_view kDateEnd = "</报告日>";
  constexpr std::string_view kTail = "<货币单位 gssm:locID='061'>元</货币单位><项目 gssm:locID='062'>";
  std::string prefix;
  prefix.reserve(record_start_tag.size() + report_number_piece.size() + kEntityStart.size() +
                 kEntityEnd.size() + kDateStart.size() + kDateEnd.size() + kTail.size() +
                 (header.entity_name.size() + header.report_date.size()) *
                     kMaxXmlTextBytesPerByte);
  prefix += record_start_tag;
  prefix += report_number_piece;
  prefix += kEntityStart;
  AppendXmlText(prefix, header.entity_name);
  prefix += kEntityEnd;
  prefix += kDateStart;
  AppendXmlText(prefix, header.report_date);
  prefix += kDateEnd;
  prefix += kTail;
  return prefix;
}

constexpr std::string_view kBalanceSheetHeadingTail =
    "</项目><行次 gssm:locID='063'/><年初数 gssm:locID='064'/><期末数 gssm:locID='065'/>"
    "</资产负债表>";

// The fixed text of a data record between and after its values, each piece
// joined from the end tag of one value and the start tag of the next. A
// record without a line number has no `after_line_number` piece: its item is
// followed by the year-start amount's start tag.
struct DataRecordTags {
  bool with_line_number;
  std::string_view after_item;         // "</项目>" and what follows
  std::string_view after_line_number;  // "</行次 >" and the start tag of "年初数"
  std::string_view after_year_start;   // "</年初数>" and the start tag of "期末数"
  std::string_view after_period_end;   // "</期末数>" and the record's end tag

  std::size_t FixedBytes() const {
    return after_item.size() + after_line_number.size() + after_year_start.size() +
           after_period_end.size();
  }
};

constexpr DataRecordTags kBalanceSheetTags = {
    true, "</项目><行次 gssm:locID='063'>", "</行次 ><年初数 gssm:locID='064'>",
    "</年初数><期末数 gssm:locID='065'>", "</期末数></资产负债表>"};
constexpr DataRecordTags kIncomeStatementTags = {
    true, "</项目><行次 gssm:locID='063'>", "</行次 ><年初数 gssm:locID='066'>",
    "</年初数><期末数 gssm:locID='067'>", "</期末数></利润表>"};
constexpr DataRecordTags kSupplementTags = {false, "</项目><年初数 gssm:locID='066'>", "",
                                            "</年初数><期末数 gssm:locID='076'>",
                                            "</期末数></利润表补充资料>"};

// Writes into room made beforehand.
class RecordCursor {
 public:
  explicit RecordCursor(char* at) : at_(at) {}
  char* at() const { return at_; }

  void Put(std::string_view piece) {
    std::memcpy(at_, piece.data(), piece.size());
    at_ += piece.size();
  }
  void PutValue(std::string_view value) { at_ = PutXmlText(at_, value); }

  // One data record: the composed prefix (which ends with the item's start
  // tag), then the row's values in slot `slot`. Empty values give a start tag
  // directly followed by its end tag.
  template <int kRows>
  void PutDataRecord(std::string_view prefix, const source::StatementTable<kRows>& table, int slot,
                     const DataRecordTags& tags) {
    Put(prefix);
    PutValue(table.ItemName[slot]);
    Put(tags.after_item);
    if (tags.with_line_number) {
      PutValue(table.LineNumber[slot]);
      Put(tags.after_line_number);
    }
    PutValue(table.YearStartAmount[slot]);
    Put(tags.after_year_start);
    PutValue(table.PeriodEndAmount[slot]);
    Put(tags.after_period_end);
  }

 private:
  char* at_;
};

// The most bytes the data record of `slot` takes.
template <int kRows>
std::size_t DataRecordRoom(std::size_t prefix_bytes, const source::StatementTable<kRows>& table,
                           int slot, const DataRecordTags& tags) {
  std::size_t bytes = table.ItemName[slot].size() + table.YearStartAmount[slot].size() +
                      table.PeriodEndAmount[slot].size();
  if (tags.with_line_number) bytes += table.LineNumber[slot].size();
  return prefix_bytes + tags.FixedBytes() + bytes * kMaxXmlTextBytesPerByte;
}

// Makes `room` bytes at the end of `document_text` (within the room the
// document reserved, as a rule), lets `put` write into them through a
// cursor, and cuts the text to what was written.
template <typename Put>
void AppendInRoom(std::string& document_text, std::size_t room, Put&& put) {
  const std::size_t at = document_text.size();
  document_text.resize(at + room);
  RecordCursor cursor(document_text.data() + at);
  put(cursor);
  document_text.resize(static_cast<std::size_t>(cursor.at() - document_text.data()));
}

}  // namespace

void AppendBalanceSheetRecords(std::string& document_text, const source::BalanceSheetTable& table,
                               const RecordHeader& header) {
  const std::string prefix = ComposeRecordPrefix(
      "<资产负债表 gssm:locID='t007'>", "<报表编号 gssm:locID='058'>资产负债表</报表编号>", header);

  for (const BalanceSheetRecord& record : kBalanceSheetRecords) {
    if (record.heading) {
      AppendInRoom(document_text,
                   prefix.size() + record.heading->label.size() + kBalanceSheetHeadingTail.size(),
                   [&](RecordCursor& cursor) {
                     cursor.Put(prefix);
                     cursor.Put(record.heading->label);
                     cursor.Put(kBalanceSheetHeadingTail);
                   });
    } else {
      AppendInRoom(document_text,
                   DataRecordRoom(prefix.size(), table, record.row, kBalanceSheetTags),
                   [&](RecordCursor& cursor) {
                     cursor.PutDataRecord(prefix, table, record.row, kBalanceSheetTags);
                   });
    }
  }
}

void AppendIncomeStatementRecords(std::string& document_text,
                                  const source::IncomeStatementTable& table,
                                  const RecordHeader& header) {
  const std::string income_prefix = ComposeRecordPrefix(
      "<利润表 gssm:locID='t008'>", "<报表编号 gssm:locID='058'>利润表</报表编号>", header);
  const std::string supplement_prefix =
      ComposeRecordPrefix("<利润表补充资料 gssm:locID='t101'>",
                          "<报表编号 gssm:locID='058'>利润表补充资料</报表编号>", header);

  // The kind of a record follows from its position alone; the supplement has no
  // line number element, so positions 17..22 never show theirs.
  for (int position = 1; position <= source::kIncomeTableRows; ++position) {
    const bool income = position <= source::kIncomeRowCount;
    const std::string& prefix = income ? income_prefix : supplement_prefix;
    const DataRecordTags& tags = income ? kIncomeStatementTags : kSupplementTags;
    AppendInRoom(document_text, DataRecordRoom(prefix.size(), table, position, tags),
                 [&](RecordCursor& cursor) { cursor.PutDataRecord(prefix, table, position, tags); });
  }
}

}  // namespace writer
