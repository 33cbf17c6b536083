// What both filing-data readers share: taking a value from a child node by
// position, and the words of their failure reasons.
#pragma once

#include <array>
#include <iterator>
#include <span>
#include <string>
#include <string_view>

#include "platform/xml/xml_document.h"
#include "sbrep/system.h"
#include "source/statement_tables.h"

namespace source::internal {

enum class ValueRead { kTaken, kHoldsElements };

// `value` becomes the text of the child node of `parent` at `index`, or the empty
// text where `parent` has no child there (a short row, a header with one child).
// A child that holds elements has no value of its own: kHoldsElements, `value`
// left as it was.
ValueRead ReadChildText(const platform::XmlNode& parent, int index, std::string& value);

// The four cells of `row`, taken by position, straight into slot `slot` of
// `table`: line number, item name, year-start amount, period-end amount.
// Children beyond the fourth are ignored. Returns 0 when every cell was taken,
// else the number (from 1) of the first cell that holds elements; the cells
// before it are filled then, for the caller to discard with the table.
template <int kRows>
int ReadRowCells(const platform::XmlNode& row, StatementTable<kRows>& table, int slot) {
  std::string* const cells[] = {&table.LineNumber[slot], &table.ItemName[slot],
                                   &table.YearStartAmount[slot], &table.PeriodEndAmount[slot]};
  for (int i = 0; i < static_cast<int>(std::size(cells)); ++i) {
    if (ReadChildText(row, i, *cells[i]) == ValueRead::kHoldsElements) return i + 1;
  }
  return 0;
}

// Finds each of `names` among the children of `statement` (named
// `statement_name`), the first child of that name, into `parts` in the same
// order; the first one missing fails the read (base::ExportFailure).
void FindStatementParts(const platform::XmlNode& statement, std::u16string_view statement_name,
                        std::span<const std::u16string_view> names,
                        std::span<platform::XmlNode> parts);

// The steps both statements take in the same order: the structure element and
// the header element must have child nodes, and the header's second child is
// the report date (its first is not read). `statement_words` names the
// statement in failure reasons (UTF-8). Throws base::ExportFailure.
void ReadStructureAndReportDate(const platform::XmlNode& structure,
                                std::u16string_view structure_name,
                                const platform::XmlNode& header_element,
                                std::u16string_view header_name, std::string_view statement_words,
                                StatementHeader& header);

// The statement a failure is about, as the stable word of its failure's
// arguments ("income_statement", "supplement", "balance_sheet"), from the
// statement's name in words.
System::AnsiString StatementKey(std::string_view statement_words);
// An element's name as an argument of a failure (narrow text).
System::AnsiString NameArgument(std::u16string_view name);

// Failure reasons, narrow text. Element names are given as the source spells them.
System::AnsiString MissingElementReason(std::u16string_view name);
System::AnsiString MissingChildElementReason(std::u16string_view parent, std::u16string_view name);
System::AnsiString NoChildNodesReason(std::u16string_view name);
// `statement` is the statement's name in words (UTF-8).
System::AnsiString HeaderHoldsElementsReason(std::string_view statement,
                                             std::u16string_view header_element);
System::AnsiString CellHoldsElementsReason(std::string_view statement, std::u16string_view list,
                                           int row_number, int cell_number);
System::AnsiString TooManyRowsReason(std::string_view rows_described, int row_count,
                                     std::string_view statement, int limit);

}  // namespace source::internal
