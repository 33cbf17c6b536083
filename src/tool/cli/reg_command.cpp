// `sbrep reg`: the suite's settings from a terminal, with the product-key rules
// of the settings exports, so that what is set here is what they read.
#include "cli/reg_command.h"

#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/failure_text.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/classes.h"
#include "sbrep/sysutils.h"
#include "settings/product_key.h"
#include "settings/setting_key.h"

namespace cli {
namespace {

using platform::AnsiFromUtf8;
using platform::RegDataType;
using settings::KeyAccess;
using settings::SettingKey;

// Put and RunRegCommand print this same text after a usage error, while help sends it to standard
// output.
AnsiString RegUsage() { return Text(Message::kRegUsage); }

// Unless `help` is set, a filled RegOptions has a known action and exactly the number of words
// that action takes. Get, Put and Delete rely on this when they index `words` without a check. The
// action itself is not among the words: "put K v x" gives K, v, x.
struct RegOptions {
  std::string action;
  std::vector<AnsiString> words;  // SUBKEY, NAME, VALUE
  bool integer = false;
  AnsiString product;
  std::optional<AnsiString> registry;
  bool help = false;
};

// Lets the shared parser sort options from words, then applies the rules that depend on the
// action. Nothing is returned on a usage error, and `error` then holds the message without its
// prefix.
std::optional<RegOptions> ParseRegOptions(const std::vector<AnsiString>& args, AnsiString& error) {
  const CommandSpec& command = *FindCommand("reg");
  const std::optional<ParsedArguments> parsed = ParseArguments(command, args, error);
  if (!parsed) return std::nullopt;
  RegOptions options;
  // Help leaves before the action is checked, so "reg --help" works with no action or words at
  // all.
  if (parsed->help) {
    options.help = true;
    return options;
  }
  options.integer = parsed->Has("--integer");
  options.product = parsed->Value("--product").value_or(AnsiString());
  options.registry = parsed->Value("--registry");
  if (!parsed->positionals.empty()) options.action = parsed->positionals[0].str();
  // The action is skipped only if there is one; with no words at all, begin() + 1 would lie past
  // the end.
  options.words.assign(parsed->positionals.begin() + (parsed->positionals.empty() ? 0 : 1),
                       parsed->positionals.end());
  // The count must match exactly: "get K" has one word where two are needed, and "get K v extra"
  // has three. An empty NAME still counts as a word.
  std::size_t needed = 0;
  if (options.action == "get" || options.action == "delete") {
    needed = 2;
  } else if (options.action == "put") {
    needed = 3;
  } else if (options.action == "names") {
    needed = 1;
  } else {
    // A missing action gets its own message, since there is no word to compare with the known
    // actions for a hint.
    error = options.action.empty()
                ? Text(Message::kNoAction)
                : UnknownWord(Message::kUnknownAction, Message::kUnknownActionNoHint,
                              options.action, command.actions);
    return std::nullopt;
  }
  if (options.words.size() != needed) {
    error = Text(Message::kTakesArguments, {AnsiString(options.action), std::to_string(needed),
                                            std::to_string(options.words.size())});
    return std::nullopt;
  }
  if (options.integer && (options.action == "delete" || options.action == "names")) {
    error = Text(Message::kIntegerOnlyForGetPut);
    return std::nullopt;
  }
  return options;
}

// Takes a decimal number only if it fills the whole text and fits an int. "-7" and "+7" pass;
// "12x" fails because parsing stops at the x, and "4294967296" fails as out of range.
std::optional<int> ParseInteger(const std::string& text) {
  int value = 0;
  // std::from_chars takes a minus but no plus, so a leading plus is skipped by hand below. Without
  // this test "+-5" would lose its plus and pass as -5.
  if (text.rfind("+-", 0) == 0) return std::nullopt;
  const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Natively, which settings store a message is about.
AnsiString StoreNote() {
  const AnsiString store = platform::RegistryStorePath();
  // With no store path to name, the note is empty and adds nothing to the message it is put into.
  return store.IsEmpty() ? AnsiString() : Text(Message::kStoreNote, {store});
}

// Why a key could not be opened: a store that could not be read says so,
// rather than that the key is missing.
AnsiString OpenFailure(const SettingKey& key, Message message, const AnsiString& path) {
  if (key.IsUnreadable()) return ReasonText(key.Failure());
  return Text(message, {path, StoreNote()});
}

// Unlike the exports, the terminal's reads open their key for reading only
// and leave no empty keys behind; `put` creates what it needs, `delete` what
// it deletes from must exist.
int Get(const RegOptions& options, const AnsiString& path) {
  const AnsiString& name = options.words[1];
  const SettingKey key(path, KeyAccess::kReadOnly);
  if (!key.IsOpen()) {
    PrintErr("sbrep reg: " + OpenFailure(key, Message::kNoKey, path));
    return 1;
  }
  // Declared outside the try block because the value is examined after it; a read that throws has
  // already returned 1 by then.
  settings::StoredValue value;
  try {
    value = key.Read(name);
  } catch (const Sysutils::Exception& error) {
    PrintErr(AnsiFromUtf8("sbrep reg: ") + ReasonText(error));
    return 1;
  }
  // The stored value must match what was asked for: an integer is printed only with --integer, a
  // string only without it. Nothing is converted, so the remaining cases all end in a message and
  // exit code 1.
  const settings::ValueKind kind = settings::KindOf(value);
  if (options.integer && kind == settings::ValueKind::kInteger) {
    PrintOut(AnsiString(std::to_string(*value.integer)));
    return 0;
  }
  if (!options.integer && kind == settings::ValueKind::kString) {
    PrintOut(*settings::NarrowText(value));
    return 0;
  }
  if (kind == settings::ValueKind::kMissing) {
    PrintErr("sbrep reg: " + Text(Message::kNoValue, {name, path}));
  } else {
    // The hint appears only if the value has the type the other form of the command reads. For a
    // stored integer 5, a plain get suggests --integer; a value of some further type gets the
    // message alone.
    AnsiString hint;
    if (!options.integer && value.kind == RegDataType::kInteger) hint = Text(Message::kTryInteger);
    if (options.integer && value.kind == RegDataType::kString) {
      hint = Text(Message::kTryWithoutInteger);
    }
    PrintErr("sbrep reg: " +
             Text(options.integer ? Message::kNotAnInteger : Message::kNotAString, {name, path}) +
             hint);
  }
  return 1;
}

// Returns 2 for a malformed number and 1 if the key cannot be opened or written.
int Put(const RegOptions& options, const AnsiString& path) {
  const AnsiString& name = options.words[1];
  const AnsiString& value = options.words[2];
  std::optional<int> number;
  if (options.integer) {
    // The number is checked before the key is opened, because opening with kCreate may create the
    // key. A refused "12x" therefore leaves the store untouched.
    number = ParseInteger(value.str());
    if (!number) {
      PrintErr("sbrep reg: " + Text(Message::kIntegerValue, {value}));
      PrintErr(RegUsage());
      return 2;
    }
  }
  SettingKey key(path, KeyAccess::kCreate);
  if (!key.IsOpen()) {
    PrintErr("sbrep reg: " + OpenFailure(key, Message::kCannotOpenKey, path));
    return 1;
  }
  try {
    // `number` is set only under --integer. Without that option digits are stored as a string, so
    // "put K v 5" is later read by a plain get.
    if (number) {
      key.WriteInteger(name, *number);
    } else {
      key.WriteString(name, value);
    }
  } catch (const Sysutils::Exception& error) {
    PrintErr(AnsiFromUtf8("sbrep reg: ") + ReasonText(error));
    return 1;
  }
  return 0;
}

// Deleting is not idempotent in its exit code: a second delete of the same value finds nothing and
// returns 1.
int Delete(const RegOptions& options, const AnsiString& path) {
  const AnsiString& name = options.words[1];
  SettingKey key(path, KeyAccess::kReadWrite);
  if (!key.DeleteValue(name)) {
    PrintErr("sbrep reg: " + Text(Message::kNoValue, {name, path}));
    return 1;
  }
  return 0;
}

int Names(const AnsiString& path) {
  const SettingKey key(path, KeyAccess::kReadOnly);
  if (!key.IsOpen()) {
    PrintErr("sbrep reg: " + OpenFailure(key, Message::kNoKey, path));
    return 1;
  }
  Classes::TStringList names;
  key.ValueNames(names);
  // One name goes on each line. A key that opens but lists no names prints nothing and still
  // returns 0.
  for (int i = 0; i < names.Count(); ++i) PrintOut(names.Strings(i));
  return 0;
}

}  // namespace

// Parses first, so that a usage error ends with code 2 before a store is chosen or a key is
// opened.
int RunRegCommand(const std::vector<AnsiString>& args) {
  AnsiString error;
  const std::optional<RegOptions> options = ParseRegOptions(args, error);
  if (options && options->help) {
    PrintOut(RegUsage());
    return 0;
  }
  if (!options) {
    PrintErr("sbrep reg: " + error);
    PrintErr(RegUsage());
    return 2;
  }
  // The store path is state of the whole process, so it must be set before the action opens its
  // key. It stays set after the command returns.
  if (options->registry) platform::SetRegistryStorePath(*options->registry);
  // Each accepted action needs at least one word, so words[0], the subkey, exists here.
  const AnsiString path = settings::SettingKeyPath(options->product, options->words[0]);
  if (options->action == "get") return Get(*options, path);
  if (options->action == "put") return Put(*options, path);
  if (options->action == "delete") return Delete(*options, path);
  // Only "names" can be left, since ParseRegOptions refused unknown actions. A new action needs a
  // branch above as well as a word count there.
  return Names(path);
}

}  // namespace cli
