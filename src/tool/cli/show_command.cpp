#include "cli/show_command.h"

#include <optional>
#include <utility>

#include "cli/console.h"
#include "cli/export_command.h"
#include "cli/text_table.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

using platform::AnsiFromUtf8;

constexpr std::u16string_view kIndent = u"  ";

std::u16string Title(const ShownStatement& statement, bool attributes) {
  std::u16string title = platform::WideFromUtf8(statement.title);
  title += u"  报告日：";
  title += Printable(statement.report_date);
  if (!attributes) return title;
  return u"\x1b[1m" + title + u"\x1b[0m";
}

TextTable StatementTable(const ShownStatement& statement) {
  std::vector<TableColumn> columns = {{u"项目", Align::kLeft}};
  if (statement.with_line_numbers) columns.push_back({u"行次", Align::kRight});
  columns.push_back({u"年初数", Align::kRight});
  columns.push_back({u"期末数", Align::kRight});
  TextTable table(std::move(columns));

  bool has_sections = false;
  for (const ShownRecord& record : statement.records) has_sections |= record.heading;
  for (const ShownRecord& record : statement.records) {
    if (record.heading) {
      table.AddHeading(record.item);
      continue;
    }
    std::vector<std::u16string> cells;
    cells.push_back(has_sections ? std::u16string(kIndent) + record.item : record.item);
    if (statement.with_line_numbers) cells.push_back(record.line_number);
    cells.push_back(record.year_start);
    cells.push_back(record.period_end);
    table.AddRow(std::move(cells));
  }
  return table;
}

struct ShowOptions {
  AnsiString file;
  StatementChoice choice = StatementChoice::kAll;
};

std::optional<ShowOptions> ParseShowOptions(const std::vector<AnsiString>& args,
                                            std::string& error) {
  std::optional<AnsiString> file;
  StatementChoice choice = StatementChoice::kAll;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i].str();
    if (word.rfind("--", 0) != 0) {
      if (file) {
        error = "more than one FILE";
        return std::nullopt;
      }
      file = args[i];
      continue;
    }
    // --statement VALUE or --statement=VALUE, the only option.
    const std::size_t equals = word.find('=');
    if (word.substr(0, equals) != "--statement") {
      error = "unknown option " + word;
      return std::nullopt;
    }
    std::string value;
    if (equals != std::string::npos) {
      value = word.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i].str();
    } else {
      error = "--statement needs a value";
      return std::nullopt;
    }
    if (value == "balance") {
      choice = StatementChoice::kBalanceSheet;
    } else if (value == "income") {
      choice = StatementChoice::kIncomeStatement;
    } else {
      error = "--statement takes balance or income";
      return std::nullopt;
    }
  }
  if (!file) {
    error = "FILE is missing";
    return std::nullopt;
  }
  return ShowOptions{*file, choice};
}

}  // namespace

std::vector<std::u16string> RenderStatements(const std::vector<ShownStatement>& statements,
                                             bool attributes) {
  std::vector<std::u16string> lines;
  for (const ShownStatement& statement : statements) {
    if (!lines.empty()) lines.emplace_back();
    lines.push_back(Title(statement, attributes));
    for (std::u16string& line : StatementTable(statement).Render(attributes)) {
      lines.push_back(std::move(line));
    }
  }
  return lines;
}

int RunShowCommand(const std::vector<AnsiString>& args) {
  std::string error;
  const std::optional<ShowOptions> options = ParseShowOptions(args, error);
  if (!options) {
    PrintErr(AnsiFromUtf8("sbrep show: " + error));
    PrintErr(UsageText());
    return 2;
  }
  std::vector<ShownStatement> statements;
  try {
    statements = LoadShownStatements(options->file, options->choice);
  } catch (const Sysutils::Exception& failure) {
    PrintErr(AnsiFromUtf8("sbrep show: ") + failure.Message());
    return 1;
  }
  for (const std::u16string& line : RenderStatements(statements, StdoutShowsAttributes())) {
    PrintOutWide(line);
  }
  return 0;
}

}  // namespace cli
