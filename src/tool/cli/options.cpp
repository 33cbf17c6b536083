/*
 * Holds the table of the tool's commands and turns a command's words into options and positionals
 * by that table. FindCommand picks the entry, and ParseArguments walks the words once, left to
 * right, checking each option against the entry as it comes and the number of positionals at the
 * end. The first fault ends the walk with a message in the user's language; for a mistyped long
 * option, UnknownWord adds the nearest known name. The table is built once and then only read, so
 * pointers and views into it stay good.
 */
#include "cli/options.h"

#include <algorithm>
#include <utility>

namespace cli {
namespace {

using System::AnsiString;

const OptionSpec kHelp{"--help", 'h'};
const OptionSpec kRegistry{"--registry", 0, true, false};

// The fields are filled by position, so their order matters. The true in the reg entry is what
// lifts ParseArguments' count of positionals; the actions listed after it are not checked there.
std::vector<CommandSpec> MakeCommands() {
  return {
      {"export",
       Message::kExportUsage,
       {{"--out", 'o', true, false},
        {"--name", 0, true},
        {"--code", 0, true},
        {"--period", 0, true},
        {"--namespace-base", 0, true},
        kRegistry,
        {"--dry-run", 'n'},
        {"--no-clobber"},
        kHelp},
       {"SOURCE"}},
      {"check", Message::kCheckUsage, {{"--json"}, {"--strict"}, kHelp}, {"SOURCE"}},
      {"show",
       Message::kShowUsage,
       {{"--statement", 0, true, false, {"balance", "income"}}, kHelp},
       {"FILE"}},
      {"reg",
       Message::kRegUsage,
       {{"--integer"}, {"--product", 0, true}, kRegistry, kHelp},
       {"ACTION"},
       true,
       {"get", "put", "delete", "names"}},
  };
}

// "-12" is a value (reg put ... -12 --integer), not an option.
bool IsNegativeNumber(std::string_view word) {
  // The size test keeps a lone "-" out, as all_of is true for an empty range. "-1.5" fails on the
  // point and is parsed as an option.
  return word.size() > 1 && word[0] == '-' &&
         std::all_of(word.begin() + 1, word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Edits from `a` to `b`, a swap of two neighbours counting as one (the
// commonest slip at a keyboard).
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b; row and
  // column 0 stand for the empty prefix.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // For "chekc" and "check" the last two letters are swapped, so d[5][5] becomes d[3][3] + 1 =
      // 1, where two replacements would cost 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::vector<std::string_view> LongNames(const CommandSpec& command) {
  std::vector<std::string_view> names;
  for (const OptionSpec& option : command.options) names.push_back(option.name);
  return names;
}

}  // namespace

const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> commands = MakeCommands();
  return commands;
}

const CommandSpec* FindCommand(std::string_view name) {
  for (const CommandSpec& command : Commands()) {
    if (command.name == name) return &command;
  }
  return nullptr;
}

// An option given without a value, such as --dry-run, is stored with an empty text, so nothing
// means "not given" and differs from empty.
std::optional<AnsiString> ParsedArguments::Value(std::string_view name) const {
  const auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

AnsiString UnknownWord(Message with_hint, Message without_hint, std::string_view word,
                       const std::vector<std::string_view>& known) {
  // A word that begins a known one is an abbreviation of it; otherwise only a
  // slip of a key or two counts as meaning another word ("--force" means no
  // "--code").
  std::string_view best;
  std::size_t best_distance = 0;
  for (std::string_view candidate : known) {
    // The first match in table order wins: for export, "--n" suggests --name, though
    // --namespace-base and --no-clobber begin with it too.
    if (word.size() > 2 && candidate.substr(0, word.size()) == word) {
      best = candidate;
      best_distance = 0;
      break;
    }
    const std::size_t distance = EditDistance(word, candidate);
    if (best.empty() || distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  // The allowance grows with the word: 0 up to two characters, 1 from three, 2 from seven.
  // "--force" may differ by 2, but "--code" is 3 edits away.
  const std::size_t allowed = std::min<std::size_t>(2, (word.size() + 1) / 4);
  if (best.empty() || best_distance > allowed) return Text(without_hint, {AnsiString(word)});
  return Text(with_hint, {AnsiString(word), AnsiString(best)});
}

// Gives nothing and fills error at the first fault; on success error is left untouched.
std::optional<ParsedArguments> ParseArguments(const CommandSpec& command,
                                              const std::vector<AnsiString>& args,
                                              AnsiString& error) {
  ParsedArguments parsed;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i].str();
    // A lone "-" and an empty word are positionals too. Past this test the word has at least two
    // characters, which the reads of word[1] below rely on.
    if (options_ended || word.size() < 2 || word[0] != '-' || IsNegativeNumber(word)) {
      parsed.positionals.push_back(args[i]);
      continue;
    }
    if (word == "--") {
      options_ended = true;
      continue;
    }
    const OptionSpec* option = nullptr;
    std::optional<std::string> inline_value;
    std::string shown;  // the option as the user wrote it, for messages
    if (word[1] == '-') {
      // Only the first '=' splits: "--out=a=b" gives "a=b". "--out=" gives an empty inline value,
      // which is not the same as none: the next word is not taken.
      const std::size_t equals = word.find('=');
      const std::string_view name = std::string_view(word).substr(0, equals);
      if (equals != std::string::npos) inline_value = word.substr(equals + 1);
      for (const OptionSpec& candidate : command.options) {
        if (candidate.name == name) option = &candidate;
      }
      if (!option) {
        error = UnknownWord(Message::kUnknownOption, Message::kUnknownOptionNoHint, name,
                            LongNames(command));
        return std::nullopt;
      }
      shown = std::string(name);
    } else {
      for (const OptionSpec& candidate : command.options) {
        if (candidate.short_name != 0 && candidate.short_name == word[1]) option = &candidate;
      }
      shown = word.substr(0, 2);
      if (!option) {
        error = Text(Message::kUnknownOptionNoHint, {AnsiString(shown)});
        return std::nullopt;
      }
      if (word.size() > 2) {
        // Short options cannot be bundled: "-nh" is refused as a whole. After one that takes a
        // value the rest is the value as it stands, so "-o=x" gives "=x".
        if (!option->takes_value) {
          error = Text(Message::kUnknownOptionNoHint, {AnsiString(word)});
          return std::nullopt;
        }
        inline_value = word.substr(2);
      }
    }
    if (option->name == "--help") {
      if (inline_value) {
        error = Text(Message::kTakesNoValue, {AnsiString(shown)});
        return std::nullopt;
      }
      // Returns before the positionals are counted, so "check --help" needs no SOURCE. Words after
      // it are not looked at.
      parsed.help = true;
      return parsed;
    }
    AnsiString value;
    if (!option->takes_value) {
      if (inline_value) {
        error = Text(Message::kTakesNoValue, {AnsiString(shown)});
        return std::nullopt;
      }
    } else if (inline_value) {
      value = AnsiString(*inline_value);
    } else if (i + 1 < args.size()) {
      // The next word is the value even when it begins with a dash; the step of i keeps the loop
      // from reading it again.
      value = args[++i];
    } else {
      error = Text(Message::kNeedsValue, {AnsiString(shown)});
      return std::nullopt;
    }
    if (option->takes_value && value.IsEmpty() && !option->empty_allowed) {
      error = Text(Message::kNeedsNonEmptyValue, {AnsiString(shown)});
      return std::nullopt;
    }
    if (!option->values.empty() && std::find(option->values.begin(), option->values.end(),
                                             value.str()) == option->values.end()) {
      std::string known;
      for (std::string_view one : option->values)
        known += (known.empty() ? "" : "|") + std::string(one);
      error = Text(Message::kValueNotOneOf, {AnsiString(shown), AnsiString(known), value});
      return std::nullopt;
    }
    // Stored under the long name, so -o and --out share one entry and the last one given wins.
    parsed.values[std::string(option->name)] = std::move(value);
  }
  if (!command.repeat_last) {
    if (parsed.positionals.size() < command.positionals.size()) {
      // The number of words given is also the index of the first one missing.
      error =
          Text(Message::kWordMissing, {AnsiString(command.positionals[parsed.positionals.size()])});
      return std::nullopt;
    }
    if (parsed.positionals.size() > command.positionals.size()) {
      // back() needs a command that names at least one positional, as each entry of MakeCommands
      // does.
      error = Text(Message::kMoreThanOneWord, {AnsiString(command.positionals.back())});
      return std::nullopt;
    }
  }
  return parsed;
}

}  // namespace cli
