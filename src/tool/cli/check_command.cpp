/*
 * Runs `sbrep check`: parses the arguments, opens and checks the source, then prints the result as
 * lines or as JSON. The exit status is 0 for a pass, 1 for a source that fails or, with --strict,
 * has arithmetic warnings, and 2 for wrong arguments or a source that cannot be read.
 * CheckReportLines and CheckReportJson present the same report, and the arithmetic passed to them
 * must have been computed from it.
 */
#include "cli/check_command.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "cli/arithmetic_json.h"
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

using nlohmann::ordered_json;
using platform::AnsiFromWide;
using System::AnsiString;

std::string Utf8(const AnsiString& text) { return platform::Utf8FromAnsi(text.view()); }

// An absent text becomes null, so that the key is there in either case.
ordered_json OptionalText(const std::optional<AnsiString>& text) {
  return text ? ordered_json(Utf8(*text)) : ordered_json(nullptr);
}

}  // namespace

std::vector<AnsiString> CheckReportLines(const AnsiString& path,
                                         const entry::SourceCheckReport& report,
                                         const std::vector<StatementArithmetic>& arithmetic) {
  std::vector<AnsiString> lines;
  // A failure outranks warnings: if one statement fails and the other only has warnings, the
  // verdict is that the check failed.
  const Message verdict = !report.Passed()                     ? Message::kCheckFailed
                          : ArithmeticWarnings(arithmetic) > 0 ? Message::kCheckPassedWithWarnings
                                                               : Message::kCheckPassed;
  lines.push_back(Text(verdict, {path}));
  // Nothing was loaded, so there is no statement to describe and the reason ends the report.
  if (report.load_failure) {
    lines.push_back(ReasonText(report.load_failure_kind, *report.load_failure));
    return lines;
  }
  const entry::IncomeStatementCheck& income = report.income_statement;
  if (income.failure) {
    lines.push_back(
        Text(Message::kCheckIncomeFault, {ReasonText(income.failure_kind, *income.failure)}));
  } else {
    lines.push_back(Text(Message::kCheckIncomeStatement,
                         {AnsiString(std::to_string(income.rows.income_rows)),
                          AnsiString(std::to_string(income.rows.supplement_rows)),
                          AnsiFromWide(Printable(income.report_date))}));
  }
  const entry::BalanceSheetCheck& balance = report.balance_sheet;
  if (balance.failure) {
    lines.push_back(
        Text(Message::kCheckBalanceFault, {ReasonText(balance.failure_kind, *balance.failure)}));
  } else {
    lines.push_back(Text(
        Message::kCheckBalanceSheet,
        {AnsiString(std::to_string(balance.items)), AnsiFromWide(Printable(balance.report_date))}));
  }
  // Only statements that were read have lines here, so a failed one is not reported a second time.
  for (AnsiString& line : ArithmeticReportLines(arithmetic)) lines.push_back(std::move(line));
  return lines;
}

std::string CheckReportJson(const AnsiString& path, const entry::SourceCheckReport& report,
                            const std::vector<StatementArithmetic>& arithmetic) {
  ordered_json json;
  json["source"] = Utf8(path);
  json["passed"] = report.Passed();
  json["load_error"] = OptionalText(report.load_failure);
  if (report.load_failure) json["load_error_code"] = report.load_failure_kind.code;
  // Both keys are created before references to their values are taken below. ordered_json keeps
  // its members in a vector, so adding a key later could move them and leave such a reference
  // dangling. They also stay null when the load failed.
  json["income_statement"] = nullptr;
  json["balance_sheet"] = nullptr;
  if (!report.load_failure) {
    const entry::IncomeStatementCheck& income = report.income_statement;
    ordered_json& income_json = json["income_statement"];
    income_json["error"] = OptionalText(income.failure);
    // The code appears only beside an error, while "error" itself is present, as null, when the
    // statement was read.
    if (income.failure) income_json["code"] = income.failure_kind.code;
    if (!income.failure) {
      income_json["report_date"] = platform::Utf8FromWide(income.report_date);
      income_json["rows"] = income.rows.income_rows;
      income_json["supplement_rows"] = income.rows.supplement_rows;
      AddArithmeticJson(income_json, arithmetic::Statement::kIncomeStatement, arithmetic);
    }
    const entry::BalanceSheetCheck& balance = report.balance_sheet;
    ordered_json& balance_json = json["balance_sheet"];
    balance_json["error"] = OptionalText(balance.failure);
    if (balance.failure) balance_json["code"] = balance.failure_kind.code;
    if (!balance.failure) {
      balance_json["report_date"] = platform::Utf8FromWide(balance.report_date);
      balance_json["items"] = balance.items;
      AddArithmeticJson(balance_json, arithmetic::Statement::kBalanceSheet, arithmetic);
    }
  }
  // Texts from the source are valid UTF-8 once converted; the replacement is a
  // guard that keeps the tool from throwing over a stray byte.
  return json.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

int RunCheckCommand(const std::vector<AnsiString>& args) {
  AnsiString error;
  const std::optional<ParsedArguments> parsed = ParseArguments(*FindCommand("check"), args, error);
  // Requested help is a success and goes to standard output; after a wrong argument the same usage
  // goes to the error output with status 2.
  if (parsed && parsed->help) {
    PrintOut(Text(Message::kCheckUsage));
    return 0;
  }
  if (!parsed) {
    PrintErr("sbrep check: " + error);
    PrintErr(Text(Message::kCheckUsage));
    return 2;
  }
  // A source that cannot be read is no fault of the source: a script must
  // tell "fix the file" from "wrong path".
  std::optional<SourceInput> input;
  try {
    // Built inside the optional because the input is needed after the try block, for its path and
    // for naming it in messages.
    input.emplace(parsed->positionals[0]);
  } catch (const Sysutils::Exception& failure) {
    PrintErr("sbrep check: " + failure.Message());
    return 2;
  }
  // Asked before the check runs, because a failure that ends up in the report gives status 1.
  if (std::optional<AnsiString> problem = SourceProblem(input->Path())) {
    PrintErr("sbrep check: " + input->Named(*problem));
    return 2;
  }

  entry::SourceCheckReport report = entry::CheckSource(input->Path());
  // The check worked on Path(), so its texts are passed through Named before anything is printed.
  // Both the reason and the arguments of its kind are changed, since the report lines use both and
  // the JSON uses the reason.
  const auto name = [&](std::optional<AnsiString>& reason, entry::FaultKind& kind) {
    if (!reason) return;
    reason = input->Named(*reason);
    for (AnsiString& argument : kind.arguments) argument = input->Named(argument);
  };
  name(report.load_failure, report.load_failure_kind);
  name(report.income_statement.failure, report.income_statement.failure_kind);
  name(report.balance_sheet.failure, report.balance_sheet.failure_kind);
  const std::vector<StatementArithmetic> arithmetic = CheckStatementsArithmetic(report);
  if (parsed->Has("--json")) {
    // The JSON names the source as it was typed, the report lines by the input's own name.
    PrintOutUtf8(CheckReportJson(parsed->positionals[0], report, arithmetic));
  } else {
    for (const AnsiString& line : CheckReportLines(input->Name(), report, arithmetic)) {
      PrintOut(line);
    }
  }
  if (!report.Passed()) return 1;
  // With two warnings and no failure the status is 0, or 1 when --strict is given.
  return parsed->Has("--strict") && ArithmeticWarnings(arithmetic) > 0 ? 1 : 0;
}

}  // namespace cli
