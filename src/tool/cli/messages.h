// The tool's own texts in the user's language: Chinese under a Chinese locale,
// English otherwise. The success and failure lines of an export are here too:
// the Chinese entry is the module's own text, byte for byte, and the English
// one says the same, so that an English user reads no Chinese but the data's
// own words.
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
  kUsage,        // the whole tool
  kExportUsage,  // sbrep export
  kRegUsage,     // sbrep reg
  kCheckUsage,   // sbrep check
  kShowUsage,    // sbrep show
  kVersion,      // %1 the version
  // The option parser's usage errors.
  kUnknownCommand,        // %1 the word, %2 the nearest command
  kUnknownCommandNoHint,  // %1 the word
  kUnknownOption,         // %1 the option, %2 the nearest option
  kUnknownOptionNoHint,   // %1 the option
  kNeedsValue,            // %1 the option
  kNeedsNonEmptyValue,    // %1 the option
  kTakesNoValue,          // %1 the option
  kValueNotOneOf,         // %1 the option, %2 the values it takes, %3 the value given
  kWordMissing,           // %1 the word's name (SOURCE)
  kMoreThanOneWord,       // %1 the word's name
  kPeriodFormat,
  kOutNeeded,
  kNoAction,
  kUnknownAction,        // %1 the word, %2 the nearest action
  kUnknownActionNoHint,  // %1 the word
  kTakesArguments,       // %1 the action, %2 how many it takes, %3 how many it got
  kIntegerOnlyForGetPut,
  kIntegerValue,  // %1 the text given
  // sbrep reg's answers.
  kNoKey,         // %1 the key path below HKEY_LOCAL_MACHINE, %2 the store note
  kNoValue,       // %1 the name, %2 the key
  kNotAnInteger,  // %1 the name, %2 the key
  kNotAString,    // %1 the name, %2 the key
  kTryInteger,
  kTryWithoutInteger,
  kCannotOpenKey,  // %1 the key, %2 the store note
  kStoreNote,      // %1 the settings store file
  // The streams and files the tool reads and writes.
  kStandardInput,
  kStandardOutput,
  kStandardError,
  kCannotWrite,      // %1 the stream, %2 the system's reason
  kCannotOpen,       // %1 the file, %2 the system's reason
  kNotRegularFile,   // %1 the file
  kCannotUseFolder,  // %1 the folder, %2 the system's reason
  kNotAFolder,       // %1 the path
  kInputTooLarge,    // %1 the stream, %2 the limit in bytes
  kCannotReadInput,  // %1 the stream, %2 the system's reason
  kStoreMissing,     // %1 the settings store file
  kStoreNotFile,     // %1 the settings store file
  kStoreUnreadable,  // %1 the settings store file
  // sbrep export: the module's fixed lines in the user's language.
  kExportWritten,  // %1 the file
  kExportNotMade,
  kExportCancelled,
  kFolderQuestion,
  kOutOfMemory,
  kExportExists,  // %1 the file (--no-clobber)
  kNoCode,        // %1 the store note
  // Warnings before an export: what the file name will be made of.
  kWarning,           // %1 the warning
  kPeriodFromClock,   // %1 the setting, %2 the value the clock gives, %3 the store note, %4 the reg
                      // put line
  kStoredNotInteger,  // %1 the setting, %2 the text found, %3 the store note, %4 the reg put line
  kStoredMonthInvalid,    // %1 the setting, %2 the number found, %3 the store note, %4 the reg put
                          // line
  kPeriodNotReportMonth,  // %1 the period, %2 the statement, %3 its report date, %4 the period to
                          // give
  kIncomeStatementName,
  kBalanceSheetName,
  kBlankCode,  // %1 the code as given, %2 the file name it gives
  // sbrep export --dry-run.
  kDryRunWould,    // %1 the file it would write
  kDryRunSetting,  // %1 the setting, %2 its value, %3 where it came from
  kFromOption,     // %1 the option
  kFromStore,      // %1 the store note
  kFromClock,
  kFromDefault,
  kFromNowhere,
  kDryRunNothingWritten,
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
  // The module's failures in English by their code (base::ExportFailure); in
  // Chinese the module's own text stands, so these have no Chinese entry.
  kFaultSourceNotGiven,
  kFaultSourceNotAFile,       // %1 the path
  kFaultDocumentElement,      // %1 the element
  kFaultMissingElement,       // %1 the element
  kFaultMissingChildElement,  // %1 the parent, %2 the element
  kFaultNoChildNodes,         // %1 the element
  kFaultHeaderHoldsElements,  // %1 the statement, %2 the header
  kFaultCellHoldsElements,    // %1 the statement, %2 the list, %3 the row, %4 the cell
  kFaultTooManyRows,          // %1 the statement, %2 rows found, %3 rows allowed
  kFaultSettingNotXml,        // %1 the setting, %2 the character
  kFaultCodeNotForFileName,   // %1 the code
  kFaultTaxCardNoCode,
  kSupplementName,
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
  // The platform's failures by their code (platform/shared/failure_codes.h), in both
  // languages: the module's text may hold the system's reason in English, and
  // here %2 is the system's reason in the user's language.
  kFaultFileCannotWrite,        // %1 the path, %2 the system's reason
  kFaultFileCannotCreate,       // %1 the path, %2 the system's reason
  kFaultFileCannotReplace,      // %1 the path, %2 the system's reason
  kFaultFileCannotKeepContent,  // %1 the path, %2 the system's reason
  kFaultFileContentKept,        // %1 the path, %2 the system's reason, %3 the copy
  kFaultFileNotRegular,         // %1 the path
  kFaultFileReadOnly,           // %1 the path
  kFaultSourceCannotRead,       // %1 the path, %2 the system's reason
  kSystemError,                 // %1 the number of an error the system has no text for
  // The source's faults by their code; the module's text is Chinese but for
  // the parser's own reason, so these have English only, as the kFault ones
  // above.
  kFaultSourceTooLarge,          // %1 the path, %2 its size, %3 the limit
  kFaultSourceGrewTooLarge,      // %1 the path, %2 the limit
  kFaultSourceTooComplex,        // %1 the path
  kFaultSourceEncodingUnknown,   // %1 the path, %2 the encoding's name
  kFaultSourceMarkMismatch,      // %1 the path, %2 what it starts with, %3 the encoding
  kFaultSourceDoctype,           // %1 the path
  kFaultSourceTooDeep,           // %1 the path, %2 the deepest nesting allowed
  kFaultSourceNameTooLong,       // %1 the path, %2 line, %3 column, %4 the longest name
  kFaultNotWellFormed,           // %1 the path, %2 line, %3 column, %4 the reason below
  kFaultXmlDeclarationInvalid,   //
  kFaultXmlParserReason,         // %1 the parser's reason
  kFaultXmlEndTagMismatch,       // %1 the end tag's name, %2 the start tag's
  kFaultXmlEndTagUnopened,       // %1 the end tag's name
  kFaultXmlElementUnclosed,      // %1 the element's name
  kFaultXmlNoDocumentElement,    //
  kFaultXmlElementAfterRoot,     //
  kFaultXmlNoNameAfterLt,        //
  kFaultXmlNoNameAfterEnd,       //
  kFaultXmlMarkupDeclaration,    //
  kFaultXmlBadUtf16,             //
  kFaultXmlOddUtf16,             //
  kFaultXmlBadDeclaredBytes,     // %1 the declared encoding
  kFaultXmlBadUtf8,              //
  kFaultXmlCharacterNotAllowed,  // %1 the character (U+XXXX)
  kFaultXmlExtraByteOrderMark,   //
  kUtf8Mark,                     // what a source starts with
  kUtf16Mark,
  kNoMark,
  // The store's and the registry's failures by their code; %1 the value's
  // name, %2 its key, as the code has them. English only where the module's
  // text is Chinese through and through.
  kFaultStoreReadFailed,       // %1 the store, %2 SQLite's reason, %3 the busy note
  kFaultStoreOperationFailed,  // %1 SQLite's reason, %2 the busy note
  kStoreBusyNote,              // %1 the milliseconds waited
  kSqliteBusy,                 // SQLite's reasons by its primary result code
  kSqliteLocked,
  kSqliteNoMemory,
  kSqliteReadOnly,
  kSqliteIoError,
  kSqliteCorrupt,
  kSqliteFull,
  kSqliteCannotOpen,
  kSqliteNotADatabase,
  kSqliteDenied,
  kSqliteOther,                    // %1 the code
  kFaultStoreNotRegular,           // %1 the store
  kFaultStoreReplaced,             // %1 the store
  kFaultStoreReplacedByForeign,    // %1 the store
  kFaultStoreSqliteMissing,        // %1 the store
  kFaultStoreInterruptedWrite,     // %1 the store
  kFaultStoreForeign,              // %1 the store
  kFaultRegistryNoOpenKey,         // %1 the value
  kFaultRegistryKeyReadOnly,       // %1 the value, %2 the key
  kFaultRegistryStoreReadOnly,     // %1 the value, %2 the key, %3 the store
  kFaultRegistryNameTooLong,       // %1 the value, %2 the key
  kFaultRegistryNotAString,        // %1 the value, %2 the key
  kFaultRegistryNotAnInteger,      // %1 the value, %2 the key
  kFaultRegistryNoValue,           // %1 the value, %2 the key
  kFaultRegistryAccessFailed,      // %1 the value, %2 the key, %3 the system's reason
  kFaultRegistryStoreWriteFailed,  // %1 the value, %2 the key, %3 SQLite's reason, %4 the busy note
  kFaultRegistryKeyOpenFailed,     // %1 the key, %2 the system's reason
  kFaultRegistryReadFailed,        // %1 the value, %2 the key, %3 the system's reason
  kFaultRegistryWriteFailed,       // %1 the value, %2 the key, %3 the system's reason
  kCount                           // not a message: how many there are
};

// The text of `message` (not kCount) in CurrentLanguage(), as narrow text
// (a kFault message has English only: Chinese callers use the module's text),
// with %1, %2, ... replaced by `args` (narrow text, inserted once: a "%1" inside
// an argument stays as it is). Characters of an argument that would act on the
// terminal (controls, format characters) are replaced by U+FFFD where the
// narrow encoding holds it, else by '?': a message never passes on what an
// argument or a value would do to the screen.
System::AnsiString Text(Message message, std::initializer_list<System::AnsiString> args = {});
System::AnsiString Text(Message message, const std::vector<System::AnsiString>& args);
// Whether `message` has a Chinese text of its own (the kFault messages of the
// module's Chinese failures have English only).
bool HasChinese(Message message);

}  // namespace cli
