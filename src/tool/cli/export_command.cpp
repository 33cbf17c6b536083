#include "cli/export_command.h"

#include <optional>
#include <string>

#include "cli/console.h"
#include "entry/statement_export.h"
#include "host/host_settings.h"
#include "platform/file_system.h"
#include "platform/registry.h"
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
};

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

// Parses the words after "export"; on a usage error sets `error`.
std::optional<ExportOptions> ParseExportOptions(const std::vector<AnsiString>& args,
                                                std::string& error) {
  ExportOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string word = args[i].str();
    std::optional<std::string> inline_value;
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
        error = "unknown option " + word;
        return std::nullopt;
      }
      std::string value;
      if (inline_value) {
        value = *inline_value;
      } else if (i + 1 < args.size()) {
        value = args[++i].str();
      } else {
        error = word + " needs a value";
        return std::nullopt;
      }
      if (word == "--period") {
        options.period = ParsePeriod(value);
        if (!options.period) {
          error = "--period takes YYYY-MM, e.g. 2026-07";
          return std::nullopt;
        }
      } else {
        *target = AnsiString(value);
      }
    } else if (!options.source) {
      options.source = args[i];
    } else {
      error = "more than one SOURCE";
      return std::nullopt;
    }
  }
  if (!options.source) {
    error = "SOURCE is missing";
    return std::nullopt;
  }
  return options;
}

// A folder without its trailing separators, the root keeping its one.
AnsiString WithoutTrailingDelimiter(std::string folder) {
  while (folder.size() > 1 && folder.back() == platform::kPathDelimiter &&
         !(folder.size() == 3 && folder[1] == ':')) {
    folder.pop_back();
  }
  return folder;
}

// The folder question answered by --out, or asked on the terminal.
class TerminalUserInterface : public platform::UserInterface {
 public:
  explicit TerminalUserInterface(std::optional<AnsiString> out) : out_(std::move(out)) {}

  bool ChooseFolder(const AnsiString& instruction, AnsiString& folder) override {
    // Like the dialog this stands in for, the answer is a full path.
    if (out_) {
      folder = platform::AbsolutePath(WithoutTrailingDelimiter(out_->str()));
      return true;
    }
    PrintErr(instruction);
    std::optional<AnsiString> answer = ReadLine();
    if (!answer || answer->IsEmpty()) return false;
    folder = platform::AbsolutePath(WithoutTrailingDelimiter(answer->str()));
    return true;
  }

  void ShowInformation(const AnsiString& text) override { PrintOut(text); }

 private:
  std::optional<AnsiString> out_;
};

}  // namespace

AnsiString UsageText() {
  return AnsiFromUtf8(
      "用法:\n"
      "  sbrep export SOURCE --out DIR [--name NAME] [--code CODE] [--period YYYY-MM]\n"
      "               [--namespace-base URL] [--registry FILE]\n"
      "      把申报数据文件 SOURCE 导出为月度财务报表 DIR/YDCWBB_<识别号>_<年><月>.XML\n"
      "      (没有 --out 时在终端上询问目录)\n"
      "  sbrep check SOURCE [--json]\n"
      "      像导出一样读取申报数据 SOURCE，列出所有错误 (--json: 输出一个 JSON 对象)\n"
      "      例: sbrep check sb.xml --json\n"
      "  sbrep show FILE [--statement balance|income]\n"
      "      以表格显示申报数据或导出的月度财务报表中的资产负债表、利润表及补充资料\n"
      "      例: sbrep show YDCWBB_91110105MA01K7XQ3B_202611.XML --statement income\n"
      "  sbrep reg get SUBKEY NAME [--integer] [--product PRODUCT] [--registry FILE]\n"
      "  sbrep reg put SUBKEY NAME VALUE [--integer] [--product PRODUCT] [--registry FILE]\n"
      "  sbrep reg delete SUBKEY NAME [--product PRODUCT] [--registry FILE]\n"
      "  sbrep reg names SUBKEY [--product PRODUCT] [--registry FILE]\n"
      "      读取和修改套件的设置 (本机: 设置库文件; Windows: 注册表)\n"
      "  sbrep --help | --version");
}

int RunExportCommand(const std::vector<AnsiString>& args) {
  std::string error;
  std::optional<ExportOptions> options = ParseExportOptions(args, error);
  if (options && !options->out && !StdinIsTerminal()) {
    error = "--out DIR is needed when standard input is not a terminal";
    options.reset();
  }
  if (!options) {
    PrintErr(AnsiFromUtf8("sbrep export: " + error));
    PrintErr(UsageText());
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
