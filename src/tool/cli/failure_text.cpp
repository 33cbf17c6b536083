#include "cli/failure_text.h"

#include <string_view>

#include "base/export_failure.h"
#include "cli/messages.h"

namespace cli {
namespace {

using System::AnsiString;

struct Rendering {
  std::string_view code;
  Message message;
  std::size_t arguments;
};

constexpr Rendering kRenderings[] = {
    {base::kSourceNotGiven, Message::kFaultSourceNotGiven, 0},
    {base::kSourceNotAFile, Message::kFaultSourceNotAFile, 1},
    {base::kDocumentElement, Message::kFaultDocumentElement, 1},
    {base::kMissingElement, Message::kFaultMissingElement, 1},
    {base::kMissingChildElement, Message::kFaultMissingChildElement, 2},
    {base::kNoChildNodes, Message::kFaultNoChildNodes, 1},
    {base::kHeaderHoldsElements, Message::kFaultHeaderHoldsElements, 2},
    {base::kCellHoldsElements, Message::kFaultCellHoldsElements, 4},
    {base::kTooManyRows, Message::kFaultTooManyRows, 3},
    {base::kSettingNotXml, Message::kFaultSettingNotXml, 2},
    {base::kCodeNotForFileName, Message::kFaultCodeNotForFileName, 1},
    {base::kTaxCardNoCode, Message::kFaultTaxCardNoCode, 0},
};

// A statement's stable word as an argument, in the user's language.
AnsiString StatementWords(const AnsiString& key) {
  if (key.str() == "income_statement") return Text(Message::kIncomeStatementName);
  if (key.str() == "supplement") return Text(Message::kSupplementName);
  if (key.str() == "balance_sheet") return Text(Message::kBalanceSheetName);
  return key;
}

}  // namespace

AnsiString ReasonText(const entry::FaultKind& kind, const AnsiString& module_text) {
  if (CurrentLanguage() == Language::kChinese) return module_text;
  for (const Rendering& rendering : kRenderings) {
    if (rendering.code != kind.code || kind.arguments.size() != rendering.arguments) continue;
    std::vector<AnsiString> args = kind.arguments;
    const bool about_statement = rendering.message == Message::kFaultHeaderHoldsElements ||
                                 rendering.message == Message::kFaultCellHoldsElements ||
                                 rendering.message == Message::kFaultTooManyRows;
    if (about_statement) args[0] = StatementWords(args[0]);
    args.resize(4);
    return Text(rendering.message, {args[0], args[1], args[2], args[3]});
  }
  return module_text;
}

}  // namespace cli
