// The income statement of a filing ("SB_SYB"): elements are found by name, rows
// and cells by position, and every value is taken over as the source holds it.
// The supplement rows continue the positions of the income statement rows, so the
// writer decides a record's kind by position alone.
#include "source/income_statement_reader.h"

#include <string_view>

#include "base/export_failure.h"
#include "source/node_text.h"

namespace source {
namespace {

constexpr std::u16string_view kStatement = u"SB_SYB";
constexpr std::u16string_view kStructure = u"SB_SYB_JG";
constexpr std::u16string_view kHeader = u"SB_SYB_BTXX";
constexpr std::u16string_view kDetails = u"SB_SYB_MXXX";
constexpr std::u16string_view kSupplement = u"SB_SYB_BCZL";

constexpr std::string_view kIncomeStatementWords = "利润表";
constexpr std::string_view kSupplementWords = "利润表补充资料";

// Reads every child of `list` into the positions from `next_position` on.
// The caller has made sure they fit.
void ReadRows(const platform::XmlNode& list, std::u16string_view list_name,
              std::string_view statement_words, IncomeStatementTable& table, int& next_position) {
  for (int i = 0; i < list.ChildCount(); ++i) {
    const int p = next_position++;
    if (const int bad_cell = internal::ReadRowCells(list.Child(i), table, p); bad_cell != 0) {
      throw base::ExportFailure(
          internal::CellHoldsElementsReason(statement_words, list_name, i + 1, bad_cell),
          base::kCellHoldsElements,
          {internal::StatementKey(statement_words), internal::NameArgument(list_name),
           std::to_string(i + 1), std::to_string(bad_cell)});
    }
  }
}

}  // namespace

IncomeStatementRowCounts ReadIncomeStatement(const platform::XmlNode& root,
                                             IncomeStatementTable& table, StatementHeader& header) {
  const platform::XmlNode statement = root.FindChild(kStatement);
  if (!statement) {
    throw base::ExportFailure(internal::MissingElementReason(kStatement), base::kMissingElement,
                              {internal::NameArgument(kStatement)});
  }

  constexpr std::u16string_view kPartNames[] = {kStructure, kHeader, kDetails, kSupplement};
  platform::XmlNode parts[std::size(kPartNames)];
  internal::FindStatementParts(statement, kStatement, kPartNames, parts);
  const platform::XmlNode& details = parts[2];
  const platform::XmlNode& supplement = parts[3];
  internal::ReadStructureAndReportDate(parts[0], kStructure, parts[1], kHeader,
                                       kIncomeStatementWords, header);
  if (!supplement.HasChildNodes()) {
    throw base::ExportFailure(internal::NoChildNodesReason(kSupplement), base::kNoChildNodes,
                              {internal::NameArgument(kSupplement)});
  }

  // Rows beyond the table would be lost without a word: refuse the filing
  // before any slot is written.
  const int row_count = details.ChildCount() + supplement.ChildCount();
  if (row_count > kIncomeTableRows) {
    throw base::ExportFailure(
        internal::TooManyRowsReason("利润表“SB_SYB_MXXX”和补充资料“SB_SYB_BCZL”", row_count,
                                    "利润表及补充资料", kIncomeTableRows),
        base::kTooManyRows,
        {"income_statement", std::to_string(row_count), std::to_string(kIncomeTableRows)});
  }

  int next_position = 1;
  ReadRows(details, kDetails, kIncomeStatementWords, table, next_position);
  ReadRows(supplement, kSupplement, kSupplementWords, table, next_position);
  return {details.ChildCount(), supplement.ChildCount()};
}

}  // namespace source
