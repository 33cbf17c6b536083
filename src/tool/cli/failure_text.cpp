/*
 * Turns a failure's code and arguments into a sentence in the user's language. A constant table
 * pairs each code it knows with a catalogue message and a string of letters saying how each
 * argument is shown. ReasonText finds the row, rewords the arguments whose letters ask for it
 * through the small helpers, and fills the message with the result. A code without a row, or one
 * that comes with another count of arguments, falls back to the module's own text. The language is
 * read at the moment of the call, so it has to be chosen before.
 */
#include "cli/failure_text.h"

#include <cstdlib>
#include <string>

#include "base/export_failure.h"
#include "cli/console.h"
#include "cli/messages.h"
#include "platform/shared/failure_codes.h"

namespace cli {
namespace {

using System::AnsiString;

// How an argument is shown, one letter per argument in `arguments`:
//   t  as it stands (a name, a path, a number, a parser's reason)
//   s  a statement's stable word ("income_statement", ...) in the user's words
//   e  the system's error number, as the system's reason in the user's language
//   m  what a source starts with ("utf8_mark", ...) in the user's words
//   q  SQLite's result code, as SQLite's reason in the user's words
//   b  the milliseconds a busy store was waited for, as a note (empty: none)
//   p  with the two after it, the path, line and column of a source that is not
//      well-formed: the message is the reason, within kFaultNotWellFormed
struct Rendering {
  // Compared with the failure's code by content, not by address. As part of a constexpr table the
  // view refers to static storage, so copies of it stay valid for the whole run.
  std::string_view code;
  // For a row that starts with "p" this is only the inner reason; the sentence around it, with
  // path, line and column, is kFaultNotWellFormed.
  Message message;
  // Its length is also the count of arguments the row accepts: "tqb" fits a failure with exactly
  // three, and a failure with two is not rendered by it.
  std::string_view arguments;
  // Whether the module's text holds nothing but Chinese, the data's words and
  // the parser's reason, so that a Chinese user is shown it as it stands.
  bool module_text_is_chinese;
};

// The first row whose code and argument count both fit wins. The letters follow the order in which
// the failure carries its arguments: "tet" for kFileContentKept is the target's path, the error
// number and the path where the old content is kept. A changed argument list needs its letters
// changed too, or the failure silently keeps the module's text.
constexpr Rendering kRenderings[] = {
    {base::kSourceNotGiven, Message::kFaultSourceNotGiven, "", true},
    {base::kSourceNotAFile, Message::kFaultSourceNotAFile, "t", true},
    {base::kDocumentElement, Message::kFaultDocumentElement, "t", true},
    {base::kMissingElement, Message::kFaultMissingElement, "t", true},
    {base::kMissingChildElement, Message::kFaultMissingChildElement, "tt", true},
    {base::kNoChildNodes, Message::kFaultNoChildNodes, "t", true},
    {base::kHeaderHoldsElements, Message::kFaultHeaderHoldsElements, "st", true},
    {base::kCellHoldsElements, Message::kFaultCellHoldsElements, "sttt", true},
    {base::kTooManyRows, Message::kFaultTooManyRows, "stt", true},
    {base::kSettingNotXml, Message::kFaultSettingNotXml, "tt", true},
    {base::kCodeNotForFileName, Message::kFaultCodeNotForFileName, "t", true},
    {base::kTaxCardNoCode, Message::kFaultTaxCardNoCode, "", true},
    {platform::kFileCannotWrite, Message::kFaultFileCannotWrite, "te", false},
    {platform::kFileCannotCreate, Message::kFaultFileCannotCreate, "te", false},
    {platform::kFileCannotReplace, Message::kFaultFileCannotReplace, "te", false},
    {platform::kFileCannotKeepContent, Message::kFaultFileCannotKeepContent, "te", false},
    {platform::kFileContentKept, Message::kFaultFileContentKept, "tet", false},
    {platform::kFileNotRegular, Message::kFaultFileNotRegular, "t", false},
    {platform::kFileReadOnly, Message::kFaultFileReadOnly, "t", false},
    {platform::kSourceCannotRead, Message::kFaultSourceCannotRead, "te", false},
    {platform::kStoreReadFailed, Message::kFaultStoreReadFailed, "tqb", false},
    {platform::kStoreOperationFailed, Message::kFaultStoreOperationFailed, "qb", false},
    {platform::kStoreNotRegular, Message::kFaultStoreNotRegular, "t", true},
    {platform::kStoreReplaced, Message::kFaultStoreReplaced, "t", true},
    {platform::kStoreReplacedByForeign, Message::kFaultStoreReplacedByForeign, "t", true},
    {platform::kStoreSqliteMissing, Message::kFaultStoreSqliteMissing, "t", true},
    {platform::kStoreInterruptedWrite, Message::kFaultStoreInterruptedWrite, "t", true},
    {platform::kStoreForeign, Message::kFaultStoreForeign, "t", true},
    {platform::kRegistryNoOpenKey, Message::kFaultRegistryNoOpenKey, "t", true},
    {platform::kRegistryKeyReadOnly, Message::kFaultRegistryKeyReadOnly, "tt", true},
    {platform::kRegistryStoreReadOnly, Message::kFaultRegistryStoreReadOnly, "ttt", true},
    {platform::kRegistryNameTooLong, Message::kFaultRegistryNameTooLong, "tt", true},
    {platform::kRegistryNotAString, Message::kFaultRegistryNotAString, "tt", true},
    {platform::kRegistryNotAnInteger, Message::kFaultRegistryNotAnInteger, "tt", true},
    {platform::kRegistryNoValue, Message::kFaultRegistryNoValue, "tt", true},
    {platform::kRegistryAccessFailed, Message::kFaultRegistryAccessFailed, "tte", false},
    {platform::kRegistryStoreWriteFailed, Message::kFaultRegistryStoreWriteFailed, "ttqb", false},
    {platform::kRegistryKeyOpenFailed, Message::kFaultRegistryKeyOpenFailed, "te", false},
    {platform::kRegistryReadFailed, Message::kFaultRegistryReadFailed, "tte", false},
    {platform::kRegistryWriteFailed, Message::kFaultRegistryWriteFailed, "tte", false},
    {platform::kSourceTooLarge, Message::kFaultSourceTooLarge, "ttt", true},
    {platform::kSourceGrewTooLarge, Message::kFaultSourceGrewTooLarge, "tt", true},
    {platform::kSourceTooComplex, Message::kFaultSourceTooComplex, "t", true},
    {platform::kSourceEncodingUnknown, Message::kFaultSourceEncodingUnknown, "tt", true},
    {platform::kSourceMarkMismatch, Message::kFaultSourceMarkMismatch, "tmt", true},
    {platform::kSourceDoctype, Message::kFaultSourceDoctype, "t", true},
    {platform::kSourceTooDeep, Message::kFaultSourceTooDeep, "tt", true},
    {platform::kSourceNameTooLong, Message::kFaultSourceNameTooLong, "tttt", true},
    {platform::kXmlDeclarationInvalid, Message::kFaultXmlDeclarationInvalid, "ptt", true},
    {platform::kXmlParserReason, Message::kFaultXmlParserReason, "pttt", true},
    {platform::kXmlEndTagMismatch, Message::kFaultXmlEndTagMismatch, "ptttt", true},
    {platform::kXmlEndTagUnopened, Message::kFaultXmlEndTagUnopened, "pttt", true},
    {platform::kXmlElementUnclosed, Message::kFaultXmlElementUnclosed, "pttt", true},
    {platform::kXmlNoDocumentElement, Message::kFaultXmlNoDocumentElement, "ptt", true},
    {platform::kXmlElementAfterRoot, Message::kFaultXmlElementAfterRoot, "ptt", true},
    {platform::kXmlNoNameAfterLt, Message::kFaultXmlNoNameAfterLt, "ptt", true},
    {platform::kXmlNoNameAfterEnd, Message::kFaultXmlNoNameAfterEnd, "ptt", true},
    {platform::kXmlMarkupDeclaration, Message::kFaultXmlMarkupDeclaration, "ptt", true},
    {platform::kXmlBadUtf16, Message::kFaultXmlBadUtf16, "ptt", true},
    {platform::kXmlOddUtf16, Message::kFaultXmlOddUtf16, "ptt", true},
    {platform::kXmlBadDeclaredBytes, Message::kFaultXmlBadDeclaredBytes, "pttt", true},
    {platform::kXmlBadUtf8, Message::kFaultXmlBadUtf8, "ptt", true},
    {platform::kXmlCharacterNotAllowed, Message::kFaultXmlCharacterNotAllowed, "pttt", true},
    {platform::kXmlExtraByteOrderMark, Message::kFaultXmlExtraByteOrderMark, "ptt", true},
};

// A statement's stable word as an argument, in the user's language.
AnsiString StatementWords(const AnsiString& key) {
  if (key.str() == "income_statement") return Text(Message::kIncomeStatementName);
  if (key.str() == "supplement") return Text(Message::kSupplementName);
  if (key.str() == "balance_sheet") return Text(Message::kBalanceSheetName);
  // An unknown word is shown as it came, so a new statement key still names something in the
  // message.
  return key;
}

// Same scheme as StatementWords: three known keys are worded from the catalogue and any other key
// passes through unchanged.
AnsiString MarkWords(const AnsiString& key) {
  if (key.str() == "utf8_mark") return Text(Message::kUtf8Mark);
  if (key.str() == "utf16_mark") return Text(Message::kUtf16Mark);
  if (key.str() == "no_mark") return Text(Message::kNoMark);
  return key;
}

// SQLite's reason by its primary result code (the low byte of the extended
// one), in the user's words: SQLite's own texts are English only.
AnsiString SqliteWords(const AnsiString& number) {
  // Text that is no number gives 0 here, which no case takes, so it ends in the default with the
  // original text shown.
  const int code = std::atoi(number.c_str());
  // Extended codes keep the primary one in their low byte: 266 is 256 + 10, so it is worded as the
  // I/O error of case 10.
  switch (code & 0xFF) {
    case 5:
      return Text(Message::kSqliteBusy);
    case 6:
      return Text(Message::kSqliteLocked);
    case 7:
      return Text(Message::kSqliteNoMemory);
    case 8:
      return Text(Message::kSqliteReadOnly);
    case 10:
      return Text(Message::kSqliteIoError);
    case 11:
      return Text(Message::kSqliteCorrupt);
    case 13:
      return Text(Message::kSqliteFull);
    case 14:
      return Text(Message::kSqliteCannotOpen);
    case 26:
      return Text(Message::kSqliteNotADatabase);
    // Two result codes share one wording.
    case 3:
    case 23:
      return Text(Message::kSqliteDenied);
    default:
      // The number goes in as received, not masked, so the extended part is still there to look
      // up.
      return Text(Message::kSqliteOther, {number});
  }
}

// Only text that is a whole decimal number is looked up: "13" becomes the system's reason for
// error 13, while "13x" stops the parse at "x" and is returned as it stands. Empty text needs its
// own test, because the parse would end at the terminator with 0 and pass for an error number.
AnsiString SystemErrorWords(const AnsiString& number) {
  char* end = nullptr;
  const long error = std::strtol(number.c_str(), &end, 10);
  if (number.IsEmpty() || *end != '\0') return number;
  return SystemReason(static_cast<int>(error));
}

}  // namespace

// The caller hands over the module's text as well, since it serves both as the answer in Chinese
// for rows marked so and as the fallback when no row fits.
AnsiString ReasonText(const entry::FaultKind& kind, const AnsiString& module_text) {
  for (const Rendering& rendering : kRenderings) {
    // The count check also guards the indexing below: letters and arguments are walked with one
    // index, and the "p" branch takes three arguments without asking again.
    if (rendering.code != kind.code || kind.arguments.size() != rendering.arguments.size()) {
      continue;
    }
    if (CurrentLanguage() == Language::kChinese && rendering.module_text_is_chinese) {
      return module_text;
    }
    // Reworded in a copy, because the failure's own arguments are const. Each position has one
    // letter, so at most one of the tests below applies to it.
    std::vector<AnsiString> args = kind.arguments;
    for (std::size_t i = 0; i < args.size(); ++i) {
      if (rendering.arguments[i] == 's') args[i] = StatementWords(args[i]);
      if (rendering.arguments[i] == 'e') args[i] = SystemErrorWords(args[i]);
      if (rendering.arguments[i] == 'm') args[i] = MarkWords(args[i]);
      if (rendering.arguments[i] == 'q') args[i] = SqliteWords(args[i]);
      // An empty wait stays empty instead of becoming a note about no time at all.
      if (rendering.arguments[i] == 'b' && !args[i].IsEmpty()) {
        args[i] = Text(Message::kStoreBusyNote, {args[i]});
      }
    }
    // The first three arguments go to the outer sentence and the rest are numbered afresh for the
    // inner one. With "pttt" and the arguments path, 1, 14, "duplicate attribute", the inner
    // message gets just the last. The "p" rows are all marked as Chinese in the module, so a
    // Chinese user has been answered before this point.
    if (rendering.arguments.starts_with('p')) {
      const std::vector<AnsiString> reason_args(args.begin() + 3, args.end());
      return Text(Message::kFaultNotWellFormed,
                  {args[0], args[1], args[2], Text(rendering.message, reason_args)});
    }
    return Text(rendering.message, args);
  }
  return module_text;
}

AnsiString ReasonText(const Sysutils::Exception& failure) {
  return ReasonText(entry::KindOf(failure), failure.Message());
}

// Gives the table's codes in its order, one per row, so that a test can compare them with the
// lists of codes the module declares.
std::vector<std::string_view> RenderedCodes() {
  std::vector<std::string_view> codes;
  for (const Rendering& rendering : kRenderings) codes.push_back(rendering.code);
  return codes;
}

}  // namespace cli
