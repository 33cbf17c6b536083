/*
 * Collects rows and lays them out when asked. Cells and headings are made printable as they are
 * added, so widths are measured on the text that is shown. Render first finds the width of each
 * column over all rows, then composes headers, rule and rows with the same padding; it changes
 * nothing and can be called again after more rows.
 */
#include "cli/text_table.h"

#include <algorithm>
#include <utility>

#include "cli/display_width.h"

namespace cli {
namespace {

constexpr std::u16string_view kGap = u"  ";
constexpr std::u16string_view kBold = u"\x1b[1m";
constexpr std::u16string_view kPlain = u"\x1b[0m";

void TrimTrailingBlanks(std::u16string& line) {
  while (!line.empty() && line.back() == u' ') line.pop_back();
}

std::u16string Emphasised(std::u16string line, bool attributes) {
  // An empty line gets no escape sequences, so it stays empty.
  if (!attributes || line.empty()) return line;
  return std::u16string(kBold) + line + std::u16string(kPlain);
}

}  // namespace

TextTable::TextTable(std::vector<TableColumn> columns) : columns_(std::move(columns)) {}

void TextTable::AddRow(std::vector<std::u16string> cells) {
  // Render indexes the cells by column, so each row must have exactly as many as there are
  // columns.
  cells.resize(columns_.size());
  for (std::u16string& cell : cells) cell = Printable(std::move(cell));
  rows_.push_back({false, std::move(cells)});
}

void TextTable::AddHeading(std::u16string text) {
  rows_.push_back({true, {Printable(std::move(text))}});
}

std::vector<std::u16string> TextTable::Render(bool attributes) const {
  std::vector<int> widths;
  for (const TableColumn& column : columns_) widths.push_back(DisplayWidth(column.header));
  for (const Row& row : rows_) {
    // A heading holds a single cell, so indexing it by column would run past its end.
    if (row.heading) continue;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      widths[c] = std::max(widths[c], DisplayWidth(row.cells[c]));
    }
  }

  auto compose = [&](const std::vector<std::u16string>& cells) {
    std::u16string line;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (c > 0) line += kGap;
      // Never negative, since the width is the maximum over these same cells. In a column 4 wide,
      // "10" gets 2 blanks.
      const std::u16string padding(widths[c] - DisplayWidth(cells[c]), u' ');
      if (columns_[c].align == Align::kRight) line += padding;
      line += cells[c];
      if (columns_[c].align == Align::kLeft) line += padding;
    }
    // Done before any bold is added; behind the closing escape sequence the blanks would no longer
    // be at the end.
    TrimTrailingBlanks(line);
    return line;
  };

  std::vector<std::u16string> lines;
  std::vector<std::u16string> headers;
  std::vector<std::u16string> rules;
  for (std::size_t c = 0; c < columns_.size(); ++c) {
    headers.push_back(columns_[c].header);
    // Already as wide as the column, so compose adds just the gaps.
    rules.emplace_back(widths[c], u'-');
  }
  lines.push_back(Emphasised(compose(headers), attributes));
  lines.push_back(compose(rules));
  for (const Row& row : rows_) {
    if (row.heading) {
      std::u16string line = row.cells[0];
      TrimTrailingBlanks(line);
      lines.push_back(Emphasised(std::move(line), attributes));
    } else {
      lines.push_back(compose(row.cells));
    }
  }
  return lines;
}

}  // namespace cli
