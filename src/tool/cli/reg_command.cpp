// `sbrep reg`: the suite's settings from a terminal, with the product-key rules
// of the settings exports, so that what is set here is what they read.
#include "cli/reg_command.h"

#include <charconv>
#include <optional>
#include <string>

#include "cli/console.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "base/product_key.h"
#include "sbrep/classes.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

using platform::AnsiFromUtf8;
using platform::RegDataType;

AnsiString RegUsage() {
  return AnsiFromUtf8(
      "usage:\n"
      "  sbrep reg get SUBKEY NAME [--integer] [--product PRODUCT] [--registry FILE]\n"
      "  sbrep reg put SUBKEY NAME VALUE [--integer] [--product PRODUCT] [--registry FILE]\n"
      "  sbrep reg delete SUBKEY NAME [--product PRODUCT] [--registry FILE]\n"
      "  sbrep reg names SUBKEY [--product PRODUCT] [--registry FILE]\n"
      "  An empty NAME (\"\") is the key's default value.");
}

struct RegOptions {
  std::string action;
  std::vector<AnsiString> words;  // SUBKEY, NAME, VALUE
  bool integer = false;
  AnsiString product;
  std::optional<AnsiString> registry;
};

std::optional<RegOptions> ParseRegOptions(const std::vector<AnsiString>& args, std::string& error) {
  RegOptions options;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& word = args[i].str();
    if (!options_ended && word == "--") {
      options_ended = true;
    } else if (!options_ended && word == "--integer") {
      options.integer = true;
    } else if (!options_ended && (word == "--product" || word == "--registry")) {
      if (i + 1 == args.size()) {
        error = word + " needs a value";
        return std::nullopt;
      }
      if (word == "--product") {
        options.product = args[++i];
      } else {
        options.registry = args[++i];
      }
    } else if (!options_ended && word.size() > 2 && word.rfind("--", 0) == 0) {
      error = "unknown option " + platform::Utf8FromAnsi(word);
      return std::nullopt;
    } else if (options.action.empty()) {
      options.action = word;
    } else {
      options.words.push_back(args[i]);
    }
  }
  std::size_t needed = 0;
  if (options.action == "get" || options.action == "delete") {
    needed = 2;
  } else if (options.action == "put") {
    needed = 3;
  } else if (options.action == "names") {
    needed = 1;
  } else {
    error = options.action.empty() ? "no action given"
                                   : "unknown action " + platform::Utf8FromAnsi(options.action);
    return std::nullopt;
  }
  if (options.words.size() != needed) {
    error = options.action + " takes " + std::to_string(needed) + " argument" +
            (needed > 1 ? "s" : "") + ", not " + std::to_string(options.words.size());
    return std::nullopt;
  }
  if (options.integer && (options.action == "delete" || options.action == "names")) {
    error = "--integer is for get and put";
    return std::nullopt;
  }
  return options;
}

std::optional<int> ParseInteger(const std::string& text) {
  int value = 0;
  if (text.rfind("+-", 0) == 0) return std::nullopt;
  const char* begin = text.data() + (text.size() > 1 && text[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Natively, which settings store a message is about.
AnsiString StoreNote() {
  const AnsiString store = platform::RegistryStorePath();
  return store.IsEmpty() ? AnsiString() : AnsiFromUtf8(" (settings store ") + store + ")";
}

// "NAME in HKEY_LOCAL_MACHINE\KEY", for messages.
AnsiString Where(const AnsiString& name, const AnsiString& key) {
  return AnsiFromUtf8("\"") + name + AnsiFromUtf8("\" in HKEY_LOCAL_MACHINE\\") + key;
}

int Get(const RegOptions& options, const AnsiString& key) {
  const AnsiString& name = options.words[1];
  platform::TRegistry registry;
  // Unlike the exports, a look-up from the terminal leaves no empty keys behind.
  if (!registry.OpenKey(key, false)) {
    PrintErr(AnsiFromUtf8("sbrep reg: no key HKEY_LOCAL_MACHINE\\") + key + StoreNote());
    return 1;
  }
  const RegDataType kind = registry.GetDataType(name);
  try {
    if (options.integer && kind == RegDataType::kInteger) {
      PrintOut(AnsiString(std::to_string(registry.ReadInteger(name))));
      return 0;
    }
    if (!options.integer && (kind == RegDataType::kString || kind == RegDataType::kExpandString)) {
      PrintOut(registry.ReadString(name));
      return 0;
    }
  } catch (const Sysutils::Exception& error) {
    PrintErr(AnsiFromUtf8("sbrep reg: ") + error.Message());
    return 1;
  }
  if (kind == RegDataType::kNone) {
    PrintErr(AnsiFromUtf8("sbrep reg: no value ") + Where(name, key));
  } else {
    PrintErr(AnsiFromUtf8("sbrep reg: the value ") + Where(name, key) +
             AnsiFromUtf8(options.integer ? " is no integer" : " is no string") +
             AnsiFromUtf8(kind == RegDataType::kInteger ? " (try --integer)" : "") +
             AnsiFromUtf8(kind == RegDataType::kString ? " (try without --integer)" : ""));
  }
  return 1;
}

int Put(const RegOptions& options, const AnsiString& key) {
  const AnsiString& name = options.words[1];
  const AnsiString& value = options.words[2];
  std::optional<int> number;
  if (options.integer) {
    number = ParseInteger(value.str());
    if (!number) {
      PrintErr(AnsiFromUtf8("sbrep reg: --integer needs a 32-bit decimal integer, not ") + value);
      PrintErr(RegUsage());
      return 2;
    }
  }
  platform::TRegistry registry;
  if (!registry.OpenKey(key, true)) {
    PrintErr(AnsiFromUtf8("sbrep reg: cannot open or create HKEY_LOCAL_MACHINE\\") + key +
             StoreNote());
    return 1;
  }
  try {
    if (number) {
      registry.WriteInteger(name, *number);
    } else {
      registry.WriteString(name, value);
    }
  } catch (const Sysutils::Exception& error) {
    PrintErr(AnsiFromUtf8("sbrep reg: ") + error.Message());
    return 1;
  }
  return 0;
}

int Delete(const RegOptions& options, const AnsiString& key) {
  const AnsiString& name = options.words[1];
  platform::TRegistry registry;
  if (!registry.OpenKey(key, false) || !registry.DeleteValue(name)) {
    PrintErr(AnsiFromUtf8("sbrep reg: no value ") + Where(name, key));
    return 1;
  }
  return 0;
}

int Names(const AnsiString& key) {
  platform::TRegistry registry;
  if (!registry.OpenKey(key, false)) {
    PrintErr(AnsiFromUtf8("sbrep reg: no key HKEY_LOCAL_MACHINE\\") + key + StoreNote());
    return 1;
  }
  Classes::TStringList names;
  registry.GetValueNames(names);
  for (int i = 0; i < names.Count(); ++i) PrintOut(names.Strings(i));
  return 0;
}

}  // namespace

int RunRegCommand(const std::vector<AnsiString>& args) {
  std::string error;
  const std::optional<RegOptions> options = ParseRegOptions(args, error);
  if (!options) {
    PrintErr(AnsiFromUtf8("sbrep reg: " + error));
    PrintErr(RegUsage());
    return 2;
  }
  if (options->registry) platform::SetRegistryStorePath(*options->registry);
  const AnsiString key = regutil::ProductKeyPath(options->product) + options->words[0];
  if (options->action == "get") return Get(*options, key);
  if (options->action == "put") return Put(*options, key);
  if (options->action == "delete") return Delete(*options, key);
  return Names(key);
}

}  // namespace cli
