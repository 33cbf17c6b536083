// The balance sheet's 73 records: where its nine section headings stand among
// them and which data row each other record holds. The record writer and
// whatever shows the records as a table both walk kBalanceSheetRecords, so that
// a table shown from a source matches the written file.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "source/statement_tables.h"

namespace writer {

struct BalanceSheetSection {
  int position;            // 1-based place of the heading among all records
  std::string_view label;  // UTF-8
};

// Heading k stands in front of data row position - k, since k headings precede
// it. The colons differ on purpose: "长期投资：" and the second "递延税款：" end in
// the full-width colon, the others in the ASCII one.
inline constexpr std::array<BalanceSheetSection, 9> kBalanceSheetSections = {{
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

inline constexpr int kBalanceSheetRecordCount =
    source::kBalanceSheetRowCount + static_cast<int>(kBalanceSheetSections.size());

// One record: a section heading (`heading` set, `row` 0) or the data row `row`
// (1..kBalanceSheetRowCount) of the table.
struct BalanceSheetRecord {
  int row = 0;
  const BalanceSheetSection* heading = nullptr;
};

// The records in the order of the file.
inline constexpr std::array<BalanceSheetRecord, kBalanceSheetRecordCount> kBalanceSheetRecords =
    [] {
      std::array<BalanceSheetRecord, kBalanceSheetRecordCount> records{};
      std::size_t next_section = 0;
      int next_row = 1;
      for (int position = 1; position <= kBalanceSheetRecordCount; ++position) {
        BalanceSheetRecord& record = records[position - 1];
        if (next_section < kBalanceSheetSections.size() &&
            kBalanceSheetSections[next_section].position == position) {
          record.heading = &kBalanceSheetSections[next_section++];
        } else {
          record.row = next_row++;
        }
      }
      return records;
    }();
static_assert(kBalanceSheetRecords.back().row == source::kBalanceSheetRowCount,
              "every data row has its record");

}  // namespace writer
