// Where the balance sheet's nine section headings stand among its 73 records.
// The record writer and whatever shows the records as a table both follow this
// one layout, so that a table shown from a source matches the written file.
#pragma once

#include <array>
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

}  // namespace writer
