// The working tables and headers that the readers fill and the writers read.
#pragma once

#include <array>
#include <string>

namespace source {

// Slot 0 of every column is never filled and never written.
inline constexpr int kIncomeRowCount = 16;     // positions 1..16: income statement
inline constexpr int kSupplementRowCount = 6;  // positions 17..22: supplement
inline constexpr int kIncomeTableRows = kIncomeRowCount + kSupplementRowCount;
inline constexpr int kBalanceSheetRowCount = 64;  // rows 1..64

// Every value is UTF-8, as the document model holds it and the writer writes
// it, so that a value goes from the source into the output unconverted.
struct StatementHeader {
  std::string ReportDate;  // from the statement's header element
};

// Four parallel columns of texts, slots 0..kRows; every slot starts empty.
template <int kRows>
struct StatementTable {
  static constexpr int kSlots = kRows + 1;
  std::array<std::string, kSlots> LineNumber;
  std::array<std::string, kSlots> ItemName;
  std::array<std::string, kSlots> YearStartAmount;
  std::array<std::string, kSlots> PeriodEndAmount;
};

using IncomeStatementTable = StatementTable<kIncomeTableRows>;    // 23 slots
using BalanceSheetTable = StatementTable<kBalanceSheetRowCount>;  // 65 slots

}  // namespace source
