/*
 * Finds the parts of a statement, checks its structure and header, takes over the report date and
 * words the failures a statement reader throws. Each failure carries a readable reason and
 * separate arguments. Reasons are put together in UTF-8 and converted to the ANSI code page once,
 * as a whole.
 */
#include "source/node_text.h"

#include "base/export_failure.h"
#include "platform/text/text.h"

namespace source::internal {
namespace {

// The result is still UTF-8 and has to pass through AnsiFromUtf8 with the rest of its sentence.
std::string Quoted(std::u16string_view name) { return "“" + platform::Utf8FromWide(name) + "”"; }

}  // namespace

// The words are matched exactly and everything unmatched counts as the income statement, so a
// further statement needs its own branch here.
System::AnsiString StatementKey(std::string_view statement_words) {
  if (statement_words == "资产负债表") return "balance_sheet";
  if (statement_words == "利润表补充资料") return "supplement";
  return "income_statement";
}

System::AnsiString NameArgument(std::u16string_view name) { return platform::AnsiFromWide(name); }

// The index counts from 0. A child that does not exist is no failure: the value stays empty, as
// for a header with a single child.
ValueRead ReadChildText(const platform::XmlNode& parent, int index, std::string& value) {
  return parent.ChildTextUtf8(index, value) ? ValueRead::kTaken : ValueRead::kHoldsElements;
}

System::AnsiString MissingElementReason(std::u16string_view name) {
  return platform::AnsiFromUtf8("缺少元素" + Quoted(name));
}

System::AnsiString MissingChildElementReason(std::u16string_view parent, std::u16string_view name) {
  return platform::AnsiFromUtf8(Quoted(parent) + "中缺少元素" + Quoted(name));
}

System::AnsiString NoChildNodesReason(std::u16string_view name) {
  return platform::AnsiFromUtf8("元素" + Quoted(name) + "没有子节点");
}

// The "2" is fixed in the text because the date is read at index 1 and nowhere else.
System::AnsiString HeaderHoldsElementsReason(std::string_view statement,
                                             std::u16string_view header_element) {
  return platform::AnsiFromUtf8(std::string(statement) + "表头" + Quoted(header_element) +
                                "的第2个子节点含有元素，不是文本");
}

// Both numbers count from 1, and the row counts within its own list.
System::AnsiString CellHoldsElementsReason(std::string_view statement, std::u16string_view list,
                                           int row_number, int cell_number) {
  return platform::AnsiFromUtf8(std::string(statement) + Quoted(list) + "第" +
                                std::to_string(row_number) + "行的第" +
                                std::to_string(cell_number) + "个单元格含有元素，不是文本");
}

// The description of the rows goes in as it is, quotes included, because it may name two lists: 17
// + 6 rows give "共有23行" against a limit of 22.
System::AnsiString TooManyRowsReason(std::string_view rows_described, int row_count,
                                     std::string_view statement, int limit) {
  return platform::AnsiFromUtf8(std::string(rows_described) + "共有" + std::to_string(row_count) +
                                "行，" + std::string(statement) + "最多只能有" +
                                std::to_string(limit) + "行");
}

// parts[i] receives the element called names[i], so `parts` must be at least as long as `names`;
// this is not checked. The order of the names decides which of several missing elements is
// reported.
void FindStatementParts(const platform::XmlNode& statement, std::u16string_view statement_name,
                        std::span<const std::u16string_view> names,
                        std::span<platform::XmlNode> parts) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    parts[i] = statement.FindChild(names[i]);
    if (!parts[i]) {
      throw base::ExportFailure(MissingChildElementReason(statement_name, names[i]),
                                base::kMissingChildElement,
                                {NameArgument(statement_name), NameArgument(names[i])});
    }
  }
}

// Both elements must already have been found. When both are empty, the structure is the one named,
// since it is checked first.
void ReadStructureAndReportDate(const platform::XmlNode& structure,
                                std::u16string_view structure_name,
                                const platform::XmlNode& header_element,
                                std::u16string_view header_name, std::string_view statement_words,
                                StatementHeader& header) {
  // The structure information only has to be there; nothing in it is read.
  for (const auto& [node, name] :
       {std::pair{&structure, structure_name}, std::pair{&header_element, header_name}}) {
    if (!node->HasChildNodes()) {
      throw base::ExportFailure(NoChildNodesReason(name), base::kNoChildNodes,
                                {NameArgument(name)});
    }
  }
  // Index 1 is the second child, whatever its name; its text is stored without any check that it
  // is a date.
  if (ReadChildText(header_element, 1, header.ReportDate) == ValueRead::kHoldsElements) {
    throw base::ExportFailure(HeaderHoldsElementsReason(statement_words, header_name),
                              base::kHeaderHoldsElements,
                              {StatementKey(statement_words), NameArgument(header_name)});
  }
}

}  // namespace source::internal
