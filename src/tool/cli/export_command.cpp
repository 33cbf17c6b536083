#include "cli/export_command.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/messages.h"
#include "entry/statement_export.h"
#include "host/host_settings.h"
#include "platform/file_system.h"
#include "platform/registry.h"
#include "platform/terminal.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace cli {
namespace {

using platform::AnsiFromUtf8;

struct ExportOptions {
  std::optional<AnsiString> source;
  std::optional<AnsiString> out;
  std::optional<AnsiString> name;
  std::optional<AnsiString> code;
  std::optional<std::pair<int, int>> period;  // year, month
  std::optional<AnsiString> namespace_base;
  std::optional<AnsiString> registry;
  bool help = false;
};

// The options `sbrep export` knows, for the nearest one to a mistyped word.
const std::vector<std::string_view> kExportOptions = {
    "--out", "--name", "--code", "--period", "--namespace-base", "--registry", "--help"};

// "YYYY-MM" with a month from 1 to 12.
std::optional<std::pair<int, int>> ParsePeriod(const std::string& text) {
  if (text.size() != 7 || text[4] != '-') return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i != 4 && (text[i] < '0' || text[i] > '9')) return std::nullopt;
  }
  const int year = std::stoi(text.substr(0, 4));
  const int month = std::stoi(text.substr(5, 2));
  if (year < 1 || month < 1 || month > 12) return std::nullopt;
  return std::make_pair(year, month);
}

// Parses the words after "export"; on a usage error sets `error` (narrow text).
std::optional<ExportOptions> ParseExportOptions(const std::vector<AnsiString>& args,
                                                AnsiString& error) {
  ExportOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string word = args[i].str();
    std::optional<std::string> inline_value;
    if (word == "--help" || word == "-h") {
      options.help = true;
      return options;
    }
    if (word.rfind("--", 0) == 0) {
      const std::size_t equals = word.find('=');
      if (equals != std::string::npos) {
        inline_value = word.substr(equals + 1);
        word.resize(equals);
      }
      std::optional<AnsiString>* target = nullptr;
      if (word == "--out")
        target = &options.out;
      else if (word == "--name")
        target = &options.name;
      else if (word == "--code")
        target = &options.code;
      else if (word == "--namespace-base")
        target = &options.namespace_base;
      else if (word == "--registry")
        target = &options.registry;
      else if (word != "--period") {
        error = Text(Message::kUnknownOption,
                     {AnsiString(word), AnsiString(Nearest(word, kExportOptions))});
        return std::nullopt;
      }
      std::string value;
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i].str();
      } else {
        error = Text(Message::kNeedsValue, {AnsiString(word)});
        return std::nullopt;
      }
      if (word == "--period") {
        options.period = ParsePeriod(value);
        if (!options.period) {
          error = Text(Message::kPeriodFormat);
          return std::nullopt;
        }
      } else if (value.empty() && (word == "--out" || word == "--registry")) {
        // An empty folder would put the file into the root folder, and an empty
        // store path would fall back to the default store: neither is meant.
        error = Text(Message::kNeedsNonEmptyValue, {AnsiString(word)});
        return std::nullopt;
      } else {
        *target = AnsiString(value);
      }
    } else if (!options.source) {
      options.source = args[i];
    } else {
      error = Text(Message::kMoreThanOneSource);
      return std::nullopt;
    }
  }
  if (!options.source) {
    error = Text(Message::kSourceMissing);
    return std::nullopt;
  }
  return options;
}

// The folder question answered by --out, or asked on the terminal.
class TerminalUserInterface : public platform::UserInterface {
 public:
  explicit TerminalUserInterface(std::optional<AnsiString> out) : out_(std::move(out)) {}

  bool ChooseFolder(const AnsiString& instruction, AnsiString& folder) override {
    // Like the dialog this stands in for, the answer is a full path.
    if (out_) {
      folder = platform::ChosenFolder(*out_);
      return true;
    }
    PrintErr(instruction);
    std::optional<AnsiString> answer = ReadLine();
    if (!answer || answer->IsEmpty()) return false;
    folder = platform::ChosenFolder(*answer);
    return true;
  }

  void ShowInformation(const AnsiString& text) override { PrintOut(text); }

 private:
  std::optional<AnsiString> out_;
};

}  // namespace

int RunExportCommand(const std::vector<AnsiString>& args) {
  AnsiString error;
  std::optional<ExportOptions> options = ParseExportOptions(args, error);
  if (options && options->help) {
    PrintOut(Text(Message::kExportUsage));
    return 0;
  }
  if (options && !options->out && !platform::StdinIsTerminal()) {
    error = Text(Message::kOutNeeded);
    options.reset();
  }
  if (!options) {
    PrintErr("sbrep export: " + error);
    PrintErr(Text(Message::kExportUsage));
    return 2;
  }

  if (options->registry) platform::SetRegistryStorePath(*options->registry);
  const host::SettingNames& names = host::Settings();
  host::OverriddenHostSettings settings(host::RegistryHostSettings());
  if (options->name) settings.SetString(names.tax_card_key, names.holder_name, *options->name);
  if (options->code) settings.SetString(names.tax_card_key, names.holder_code, *options->code);
  if (options->period) {
    settings.SetInteger(names.system_key, names.year, options->period->first);
    settings.SetInteger(names.system_key, names.month, options->period->second);
  }
  if (options->namespace_base) {
    settings.SetString(names.data_interface_key, names.namespace_base, *options->namespace_base);
  }

  TerminalUserInterface ui(options->out);
  entry::ExportEnvironment environment{ui, settings};
  AnsiString reason;
  const int result =
      entry::RunStatementExportCatching(options->source->c_str(), environment, reason);
  if (result == entry::kExportSucceeded) {
    PrintOut(AnsiFromUtf8("成功生成文件在：") + entry::OutputPath);
    return 0;
  }
  PrintErr(AnsiFromUtf8("没有生成资产负债表、利润表文件！"));
  PrintErr(reason);
  return 1;
}

}  // namespace cli
