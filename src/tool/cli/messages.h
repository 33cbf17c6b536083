// The tool's own texts in the user's language: Chinese under a Chinese locale,
// English otherwise. The module's fixed texts (the success and failure lines
// of an export, the reasons it gives) are not here: they read the same in
// every locale.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "sbrep/system.h"

namespace cli {

enum class Language { kEnglish, kChinese };

// The language of the locale (natively LC_ALL, LC_MESSAGES, LANG; on Windows
// the user's interface language), chosen once; SetLanguage overrides it.
Language CurrentLanguage();
void SetLanguage(Language language);
// The locale's language, read afresh (one file per platform).
Language LocaleLanguage();

enum class Message {
  kUsage,               // the whole tool
  kExportUsage,         // sbrep export
  kRegUsage,            // sbrep reg
  kCheckUsage,          // sbrep check
  kShowUsage,           // sbrep show
  kUnknownCommand,      // %1 the word, %2 the nearest command
  kUnknownOption,       // %1 the option, %2 the nearest option
  kNeedsValue,          // %1 the option
  kNeedsNonEmptyValue,  // %1 the option
  kPeriodFormat,
  kMoreThanOneSource,
  kSourceMissing,
  kMoreThanOneFile,
  kFileMissing,
  kStatementValue,  // %1 the value given
  kOutNeeded,
  kNoAction,
  kUnknownAction,   // %1 the word, %2 the nearest action
  kTakesArguments,  // %1 the action, %2 how many it takes, %3 how many it got
  kIntegerOnlyForGetPut,
  kIntegerValue,  // %1 the text given
  kNoKey,         // %1 the key path below HKEY_LOCAL_MACHINE, %2 the store note
  kNoValue,       // %1 the name, %2 the key
  kNotAnInteger,  // %1 the name, %2 the key
  kNotAString,    // %1 the name, %2 the key
  kTryInteger,
  kTryWithoutInteger,
  kCannotOpenKey,  // %1 the key, %2 the store note
  kStoreNote,      // %1 the settings store file
  // sbrep check's report; a statement's fault is the module's own reason.
  kCheckPassed,           // %1 the source
  kCheckFailed,           // %1 the source
  kCheckIncomeStatement,  // %1 income rows, %2 supplement rows, %3 the report date
  kCheckIncomeFault,      // %1 the reason
  kCheckBalanceSheet,     // %1 items, %2 the report date
  kCheckBalanceFault,     // %1 the reason
  // Why sbrep show cannot show a file that loaded.
  kNoStatementRecords,    // %1 the statement's record name
  kOtherDocumentElement,  // %1 the document element's name
  // Text from outside that the narrow encoding cannot hold without loss.
  kArgumentNotUtf8,  // %1 its position, %2 the argument
  kLineNotUtf8,      // %1 the line
  kArgumentNotAnsi,  // %1 its position, %2 the argument
  kLineNotAnsi,      // %1 the line
  // The statements' arithmetic in sbrep check's report; %1.. as the finding has
  // them (line number, item, column, amounts, the other line), the form's name.
  kCheckPassedWithWarnings,    // %1 the source
  kArithmeticHolds,            // %1 the form
  kArithmeticWarnings,         // %1 the form
  kArithmeticNotRecognised,    //
  kArithmeticTotalMismatch,    // %1 line, %2 item, %3 column, %4 held, %5 computed,
                               // %6 the expression, %7 the difference
  kArithmeticBalanceMismatch,  // %1 line, %2 item, %3 column, %4 held, %5 the other line,
                               // %6 its item, %7 its amount, %8 the difference
  kArithmeticNotANumber,       // %1 line, %2 item, %3 column, %4 the text
  kArithmeticLineMissing,      // %1 line, %2 item, %3 the missing line, %4 its item,
                               // %5 the identity
  kArithmeticEmpty,            // an empty amount
  kCount                       // not a message: how many there are
};

// The text of `message` (not kCount) in CurrentLanguage(), as narrow text,
// with %1, %2, ... replaced by `args` (narrow text, inserted as they are: a
// "%1" inside an argument stays as it is).
System::AnsiString Text(Message message, std::initializer_list<System::AnsiString> args = {});

// Of `known`, the word nearest to `word`: the one it begins, else the one with
// the fewest edits (the first of equals). Precondition: `known` not empty.
std::string_view Nearest(std::string_view word, const std::vector<std::string_view>& known);

}  // namespace cli
