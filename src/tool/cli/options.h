// The one option parser of the tool and the table of its commands: each
// command declares its options and its positional words here; the parser reads
// it, and the tests hold the usage texts, the manual page and the shell
// completion to it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/messages.h"
#include "sbrep/system.h"

namespace cli {

struct OptionSpec {
  std::string_view name;  // "--out"
  char short_name = 0;    // 'o' for -o, 0 for none
  bool takes_value = false;
  bool empty_allowed = true;               // whether "--opt ''" is meaningful
  std::vector<std::string_view> values{};  // the only values it takes, if it has a fixed set
};

struct CommandSpec {
  std::string_view name;  // "export"
  Message usage;
  std::vector<OptionSpec> options;
  // The positional words in order ("SOURCE"); the last one repeats when
  // `repeat_last` (reg's action and its words, checked by the command).
  std::vector<std::string_view> positionals;
  bool repeat_last = false;
  std::vector<std::string_view> actions{};  // reg's first word
};

// Every command, in the order of `sbrep --help`.
const std::vector<CommandSpec>& Commands();
// The command called `name`, or nullptr.
const CommandSpec* FindCommand(std::string_view name);

// What the parser made of a command's words.
struct ParsedArguments {
  bool help = false;
  std::map<std::string, System::AnsiString, std::less<>> values;  // by long name; flags: ""
  std::vector<System::AnsiString> positionals;

  bool Has(std::string_view name) const { return values.find(name) != values.end(); }
  std::optional<System::AnsiString> Value(std::string_view name) const;
};

// Parses `args` (the words after the command's name) by the rules every
// command shares: "--opt VALUE", "--opt=VALUE", "-o VALUE", "-oVALUE", "--"
// ends the options, "-h"/"--help" anywhere before it, a lone "-" and a word
// that is a negative number are positional words, a repeated option keeps its
// last value. On a usage error returns nothing and sets `error` (the message
// without the "sbrep CMD: " prefix).
std::optional<ParsedArguments> ParseArguments(const CommandSpec& command,
                                              const std::vector<System::AnsiString>& args,
                                              System::AnsiString& error);

// The message for an unknown word: with "did you mean" only when one of
// `known` is near enough to be what was meant.
System::AnsiString UnknownWord(Message with_hint, Message without_hint, std::string_view word,
                               const std::vector<std::string_view>& known);

}  // namespace cli
