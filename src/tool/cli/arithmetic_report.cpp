/*
 * Checks the arithmetic of the statements and presents the findings as report lines, as JSON or as
 * marks beside shown lines. CheckStatementsArithmetic builds the list that ArithmeticWarnings,
 * ArithmeticReportLines and AddArithmeticJson read, so one run of the check can serve the text,
 * the JSON and the exit status. FailingLineMarks stands apart: it runs the check again on the
 * records of a shown statement.
 */
#include "cli/arithmetic_report.h"

#include <map>
#include <utility>

#include "arithmetic/blanks.h"
#include "cli/arithmetic_json.h"
#include "cli/messages.h"
#include "cli/text_table.h"
#include "platform/text/text.h"

namespace cli {
namespace {

using arithmetic::ArithmeticReport;
using arithmetic::Column;
using arithmetic::Finding;
using arithmetic::FindingCode;
using arithmetic::Statement;
using nlohmann::ordered_json;
using System::AnsiString;

// The columns under the file's own names, in every language, as show heads them.
std::u16string_view ColumnName(Column column) {
  return column == Column::kYearStart ? u"年初数" : u"期末数";
}

// Text that comes from the statement passes through Printable before it reaches a report line;
// computed amounts go through Ascii instead.
AnsiString Shown(const std::u16string& text) { return platform::AnsiFromWide(Printable(text)); }
AnsiString Ascii(const std::string& text) { return AnsiString(text); }

AnsiString FindingLine(const Finding& finding) {
  const AnsiString line = Shown(finding.line);
  const AnsiString item = Shown(finding.item);
  const AnsiString column =
      finding.column ? Shown(std::u16string(ColumnName(*finding.column))) : AnsiString();
  // An empty cell gets a word of its own, so that the line does not show a gap where the amount
  // belongs.
  const AnsiString held =
      finding.held.empty() ? Text(Message::kArithmeticEmpty) : Shown(finding.held);
  switch (finding.code) {
    case FindingCode::kTotalMismatch: {
      // The expression alone: the line it totals stands at the start.
      std::u16string expression = finding.identity.substr(finding.identity.find(u'=') + 2);
      return Text(Message::kArithmeticTotalMismatch,
                  {line, item, column, held, Ascii(finding.computed), Shown(expression),
                   Ascii(finding.difference)});
    }
    case FindingCode::kBalanceMismatch:
      return Text(Message::kArithmeticBalanceMismatch,
                  {line, item, column, held, Shown(finding.other_line), Shown(finding.other_item),
                   Ascii(finding.computed), Ascii(finding.difference)});
    case FindingCode::kNotANumber:
      return Text(Message::kArithmeticNotANumber, {line, item, column, held});
    case FindingCode::kLineMissing:
      return Text(Message::kArithmeticLineMissing,
                  {line, item, Shown(finding.other_line), Shown(finding.other_item),
                   Shown(finding.identity)});
    // Leaves for the return below the switch, which needs none of the finding's fields.
    case FindingCode::kFormNotRecognised:
      break;
  }
  return Text(Message::kArithmeticNotRecognised);
}

// The keys depend on the finding: a field that does not apply is left out, not written as null.
ordered_json FindingJson(const Finding& finding) {
  // Unlike the report lines, the JSON carries the text without passing it through Printable.
  auto utf8 = [](const std::u16string& text) { return platform::Utf8FromWide(text); };
  ordered_json json;
  json["code"] = std::string(arithmetic::CodeName(finding.code));
  if (finding.code == FindingCode::kFormNotRecognised) return json;
  json["line"] = utf8(finding.line);
  json["item"] = utf8(finding.item);
  if (finding.column) {
    json["column"] = *finding.column == Column::kYearStart ? "year_start" : "period_end";
  }
  if (!finding.identity.empty()) json["identity"] = utf8(finding.identity);
  // An empty cell is written as "", which keeps it apart from a missing line, where nothing could
  // be held and the key is absent.
  if (finding.code != FindingCode::kLineMissing) json["held"] = utf8(finding.held);
  // The difference has no test of its own: it goes with the computed amount, as the other item
  // below goes with the other line.
  if (!finding.computed.empty()) {
    json["computed"] = finding.computed;
    json["difference"] = finding.difference;
  }
  if (!finding.other_line.empty()) {
    json["other_line"] = utf8(finding.other_line);
    json["other_item"] = utf8(finding.other_item);
  }
  return json;
}

// The two codes that compare a held amount with a computed one, and so the ones that
// FailingLineMarks can turn into a mark.
bool IsMismatch(const Finding& finding) {
  return finding.code == FindingCode::kTotalMismatch ||
         finding.code == FindingCode::kBalanceMismatch;
}

}  // namespace

std::vector<StatementArithmetic> CheckStatementsArithmetic(const entry::SourceCheckReport& report) {
  std::vector<StatementArithmetic> checked;
  // A statement that was not read is left out of the list, so later steps see no entry for it, not
  // an entry without findings.
  if (report.load_failure) return checked;
  if (!report.income_statement.failure) {
    checked.push_back({Statement::kIncomeStatement,
                       arithmetic::CheckArithmetic(
                           Statement::kIncomeStatement,
                           arithmetic::IncomeStatementLines(report.income_statement.table))});
  }
  if (!report.balance_sheet.failure) {
    checked.push_back(
        {Statement::kBalanceSheet,
         arithmetic::CheckArithmetic(Statement::kBalanceSheet,
                                     arithmetic::BalanceSheetLines(report.balance_sheet.table))});
  }
  return checked;
}

std::size_t ArithmeticWarnings(const std::vector<StatementArithmetic>& checked) {
  std::size_t warnings = 0;
  for (const StatementArithmetic& statement : checked) warnings += statement.report.Warnings();
  return warnings;
}

std::vector<AnsiString> ArithmeticReportLines(const std::vector<StatementArithmetic>& checked) {
  std::vector<AnsiString> lines;
  for (const StatementArithmetic& statement : checked) {
    const ArithmeticReport& report = statement.report;
    const Message prefix = statement.statement == Statement::kIncomeStatement
                               ? Message::kCheckIncomeFault
                               : Message::kCheckBalanceFault;
    // Must come before the form's name is read below, since the form is empty here.
    if (!report.form) {
      lines.push_back(Text(prefix, {Text(Message::kArithmeticNotRecognised)}));
      continue;
    }
    const AnsiString form = platform::AnsiFromUtf8(report.form->name);
    if (report.findings.empty()) {
      lines.push_back(Text(prefix, {Text(Message::kArithmeticHolds, {form})}));
      continue;
    }
    lines.push_back(Text(prefix, {Text(Message::kArithmeticWarnings, {form})}));
    for (const Finding& finding : report.findings) lines.push_back(FindingLine(finding));
  }
  return lines;
}

// When `checked` has no entry for the statement, the JSON is left untouched and gets no
// "arithmetic" key.
void AddArithmeticJson(ordered_json& statement_json, Statement statement,
                       const std::vector<StatementArithmetic>& checked) {
  for (const StatementArithmetic& entry : checked) {
    if (entry.statement != statement) continue;
    ordered_json& json = statement_json["arithmetic"];
    json["form"] = entry.report.form ? ordered_json(std::string(entry.report.form->name))
                                     : ordered_json(nullptr);
    // Set even when nothing follows, so that a statement without findings gives [] and not a
    // missing key.
    json["findings"] = ordered_json::array();
    for (const Finding& finding : entry.report.findings) {
      json["findings"].push_back(FindingJson(finding));
    }
  }
}

std::vector<std::u16string> FailingLineMarks(const ShownStatement& statement) {
  // The titles are the records' names in the file.
  Statement kind;
  if (statement.title == "资产负债表") {
    kind = Statement::kBalanceSheet;
  } else if (statement.title == "利润表") {
    kind = Statement::kIncomeStatement;
  } else {
    return {};
  }
  std::vector<arithmetic::StatementLine> lines;
  for (const ShownRecord& record : statement.records) {
    // Headings take no part in the arithmetic. Leaving them out shifts the indexes against
    // `records`, which is why the marks are matched by line number further down.
    if (record.heading) continue;
    lines.push_back({record.line_number, record.item, record.year_start, record.period_end});
  }
  std::map<std::u16string, std::u16string> by_line;
  for (const Finding& finding : arithmetic::CheckArithmetic(kind, lines).findings) {
    // Findings without a computed amount have nothing to show beside a line.
    if (!IsMismatch(finding)) continue;
    // A line can fail in both columns. The first finding creates an empty mark, and a second is
    // joined after two blanks: "年初数 ≠ 100.00  期末数 ≠ 120.00".
    std::u16string& mark = by_line[finding.line];
    if (!mark.empty()) mark += u"  ";
    // Relies on a mismatch always naming its column.
    mark += ColumnName(*finding.column);
    mark += u" \u2260 ";
    mark += platform::WideFromUtf8(finding.computed);
  }
  if (by_line.empty()) return {};
  // One entry for each record, headings included, so that marks[i] belongs to records[i].
  std::vector<std::u16string> marks(statement.records.size());
  for (std::size_t i = 0; i < statement.records.size(); ++i) {
    const ShownRecord& record = statement.records[i];
    if (record.heading) continue;
    // A known form has each line number once; blanks around it do not count.
    const auto found =
        by_line.find(std::u16string(arithmetic::WithoutBlanksAround(record.line_number)));
    if (found != by_line.end()) marks[i] = found->second;
  }
  return marks;
}

}  // namespace cli
