// The balance sheet of a filing ("SB_ZCFZB"): elements are found by name, items
// and cells by position, and every value is taken over as the source holds it.
// Item i of the detail list is row i + 1, whatever its line number says.
#include "source/balance_sheet_reader.h"

#include <string_view>

#include "base/export_failure.h"
#include "source/node_text.h"

namespace source {
namespace {

constexpr std::u16string_view kStatement = u"SB_ZCFZB";
constexpr std::u16string_view kStructure = u"SB_ZCFZB_JG";
constexpr std::u16string_view kHeader = u"SB_ZCFZB_BTXX";
constexpr std::u16string_view kDetails = u"SB_ZCFZB_MXXX";

constexpr std::string_view kBalanceSheetWords = "资产负债表";

}  // namespace

int ReadBalanceSheet(const platform::XmlNode& root, BalanceSheetTable& table,
                     StatementHeader& header) {
  const platform::XmlNode statement = root.FindChild(kStatement);
  if (!statement) {
    throw base::ExportFailure(internal::MissingElementReason(kStatement), base::kMissingElement,
                              {internal::NameArgument(kStatement)});
  }

  constexpr std::u16string_view kPartNames[] = {kStructure, kHeader, kDetails};
  platform::XmlNode parts[std::size(kPartNames)];
  internal::FindStatementParts(statement, kStatement, kPartNames, parts);
  const platform::XmlNode& details = parts[2];
  internal::ReadStructureAndReportDate(parts[0], kStructure, parts[1], kHeader, kBalanceSheetWords,
                                       header);

  // Items beyond the table would be lost without a word: refuse the filing
  // before any row is written.
  const int item_count = details.ChildCount();
  if (item_count > kBalanceSheetRowCount) {
    throw base::ExportFailure(
        internal::TooManyRowsReason("资产负债表“SB_ZCFZB_MXXX”", item_count, kBalanceSheetWords,
                                    kBalanceSheetRowCount),
        base::kTooManyRows,
        {"balance_sheet", std::to_string(item_count), std::to_string(kBalanceSheetRowCount)});
  }

  for (int i = 0; i < item_count; ++i) {
    if (const int bad_cell = internal::ReadRowCells(details.Child(i), table, i + 1);
        bad_cell != 0) {
      throw base::ExportFailure(
          internal::CellHoldsElementsReason(kBalanceSheetWords, kDetails, i + 1, bad_cell),
          base::kCellHoldsElements,
          {"balance_sheet", internal::NameArgument(kDetails), std::to_string(i + 1),
           std::to_string(bad_cell)});
    }
  }

  return item_count;
}

}  // namespace source
