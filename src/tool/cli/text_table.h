// A table for the terminal: columns aligned by display width (a Chinese
// character takes two columns), left- or right-aligned, and rows of a single
// text (section headings) that stand on a line of their own.
#pragma once

#include <string>
#include <vector>

#include "cli/display_width.h"

namespace cli {

enum class Align { kLeft, kRight };

struct TableColumn {
  std::u16string header;
  Align align = Align::kLeft;
};

class TextTable {
 public:
  explicit TextTable(std::vector<TableColumn> columns);

  // A row with one cell per column; missing cells are empty, extra ones dropped.
  // Control characters in a cell or a heading are shown as U+FFFD.
  void AddRow(std::vector<std::u16string> cells);
  // A line of its own with `text` at the start; it does not widen the columns.
  void AddHeading(std::u16string text);

  // The lines of the table, without line breaks: the column headers, a rule of
  // hyphens under each, then the rows in the order added. Columns are two
  // blanks apart and no line ends in a blank. With `attributes`, the headers
  // and the headings are set in bold (terminal escape sequences); without, the
  // lines hold nothing but the text.
  std::vector<std::u16string> Render(bool attributes) const;

 private:
  struct Row {
    bool heading = false;
    std::vector<std::u16string> cells;
  };
  std::vector<TableColumn> columns_;
  std::vector<Row> rows_;
};

}  // namespace cli
