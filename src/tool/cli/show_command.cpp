/*
 * Loads the chosen statements of a source and prints them as text tables. RunShowCommand parses
 * the words, resolves the input and loads all statements before it prints a line, so a failed load
 * leaves standard output empty. RenderStatements turns the loaded records into lines without
 * printing them, building one table per statement. Bold is decided once, from what standard output
 * can show, and passed down to titles and tables.
 */
#include "cli/show_command.h"

#include <optional>
#include <string_view>
#include <utility>

#include "cli/arithmetic_report.h"
#include "cli/console.h"
#include "cli/failure_text.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/source_input.h"
#include "cli/text_table.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

constexpr std::u16string_view kIndent = u"  ";

// The titles, "报告日" and the column names are the records' own element names,
// not the tool's words: the tables read as the file does, in every locale.
std::u16string Title(const ShownStatement& statement, bool attributes) {
  std::u16string title = platform::WideFromUtf8(statement.title);
  title += u"  报告日：";
  title += Printable(statement.report_date);
  // Without attributes the title must carry no escape sequences; with them, the closing sequence
  // ends the bold so that it does not run into the table.
  if (!attributes) return title;
  return u"\x1b[1m" + title + u"\x1b[0m";
}

// The columns and the cells of each row are built under the same conditions and in the same order.
// A column added to one must be added to the other, or amounts shift under the wrong header.
TextTable StatementTable(const ShownStatement& statement) {
  std::vector<TableColumn> columns = {{u"项目", Align::kLeft}};
  if (statement.with_line_numbers) columns.push_back({u"行次", Align::kRight});
  columns.push_back({u"年初数", Align::kRight});
  columns.push_back({u"期末数", Align::kRight});
  // A line whose identity fails gets a mark in a last column, which only a
  // statement with such a line has.
  const std::vector<std::u16string> marks = FailingLineMarks(statement);
  if (!marks.empty()) columns.push_back({u"", Align::kLeft});
  TextTable table(std::move(columns));

  // All records are scanned before the first row is added, because a row's indent depends on
  // whether the statement has headings anywhere. Without headings, items start at the left edge.
  bool has_sections = false;
  for (const ShownRecord& record : statement.records) has_sections |= record.heading;
  for (std::size_t i = 0; i < statement.records.size(); ++i) {
    const ShownRecord& record = statement.records[i];
    if (record.heading) {
      table.AddHeading(record.item);
      continue;
    }
    std::vector<std::u16string> cells;
    cells.push_back(has_sections ? std::u16string(kIndent) + record.item : record.item);
    if (statement.with_line_numbers) cells.push_back(record.line_number);
    cells.push_back(record.year_start);
    cells.push_back(record.period_end);
    // `marks` runs parallel to the records, headings included, so it is indexed by the record's
    // position and not by the number of rows added.
    if (!marks.empty()) cells.push_back(marks[i]);
    table.AddRow(std::move(cells));
  }
  return table;
}

}  // namespace

std::vector<std::u16string> RenderStatements(const std::vector<ShownStatement>& statements,
                                             bool attributes) {
  std::vector<std::u16string> lines;
  for (const ShownStatement& statement : statements) {
    // The blank line goes before each statement but the first, so the output neither starts nor
    // ends with one.
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(Title(statement, attributes));
    for (std::u16string& line : StatementTable(statement).Render(attributes)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

int RunShowCommand(const std::vector<AnsiString>& args) {
  AnsiString error;
  const std::optional<ParsedArguments> parsed = ParseArguments(*FindCommand("show"), args, error);
  if (parsed && parsed->help) {
    PrintOut(Text(Message::kShowUsage));
    return 0;
  }
  if (!parsed) {
    PrintErr("sbrep show: " + error);
    PrintErr(Text(Message::kShowUsage));
    return 2;
  }
  StatementChoice choice = StatementChoice::kAll;
  if (std::optional<AnsiString> statement = parsed->Value("--statement")) {
    // Any value but "balance" selects the income statement here; a further value of the option
    // would need its own branch.
    choice = statement->str() == "balance" ? StatementChoice::kBalanceSheet
                                           : StatementChoice::kIncomeStatement;
  }
  // Filled inside the try block but printed after it, when the SourceInput is already gone.
  std::vector<ShownStatement> statements;
  try {
    const SourceInput input(parsed->positionals[0]);
    if (std::optional<AnsiString> problem = SourceProblem(input.Path())) {
      PrintErr("sbrep show: " + input.Named(*problem));
      return 1;
    }
    // The inner handler exists because `input` is in scope here and can put its name into the
    // message. The outer one catches what is thrown while the input is being set up, when there is
    // no such object yet.
    try {
      statements = LoadShownStatements(input.Path(), choice);
    } catch (const Sysutils::Exception& failure) {
      PrintErr("sbrep show: " + input.Named(ReasonText(failure)));
      return 1;
    }
  } catch (const Sysutils::Exception& failure) {
    PrintErr("sbrep show: " + failure.Message());
    return 1;
  }
  for (const std::u16string& line : RenderStatements(statements, StdoutShowsAttributes())) {
    PrintOutWide(line);
  }
  return 0;
}

}  // namespace cli
