// The catalogue: each message in English and in Chinese, side by side, so that
// no text of the tool exists in one language only.
#include "cli/messages.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "platform/text.h"

namespace cli {
namespace {

struct Entry {
  Message id;
  const char* english;
  const char* chinese;
};

constexpr const char kExportUsageEnglish[] =
    "usage: sbrep export SOURCE [--out DIR] [--name NAME] [--code CODE] [--period YYYY-MM]\n"
    "                    [--namespace-base URL] [--registry FILE]\n"
    "  Exports the filing-data file SOURCE as the monthly statements file\n"
    "  DIR/YDCWBB_<code>_<year><month>.XML. A value not given is read from the settings.\n"
    "  --out DIR             the output folder (without it, asked for on the terminal)\n"
    "  --name NAME           the taxpayer's name (settings: 税卡\\纳税人名称)\n"
    "  --code CODE           the taxpayer's code (settings: 税卡\\纳税人识别号)\n"
    "  --period YYYY-MM      the tax period (settings: 系统参数\\所属年度, 所属月份)\n"
    "  --namespace-base URL  scheme and host of the namespaces (settings: 数据接口\\命名空间)\n"
    "  --registry FILE       the settings store file (natively; else $SBREP_REGISTRY)\n"
    "  --help                this text\n"
    "  Exit status: 0 written, 1 failed or cancelled, 2 usage error.";

constexpr const char kExportUsageChinese[] =
    "用法: sbrep export SOURCE [--out DIR] [--name NAME] [--code CODE] [--period YYYY-MM]\n"
    "                   [--namespace-base URL] [--registry FILE]\n"
    "  把申报数据文件 SOURCE 导出为月度财务报表 DIR/YDCWBB_<识别号>_<年><月>.XML。\n"
    "  没有给出的值从设置中读取。\n"
    "  --out DIR             输出目录 (没有时在终端上询问)\n"
    "  --name NAME           纳税人名称 (设置: 税卡\\纳税人名称)\n"
    "  --code CODE           纳税人识别号 (设置: 税卡\\纳税人识别号)\n"
    "  --period YYYY-MM      所属期 (设置: 系统参数\\所属年度, 所属月份)\n"
    "  --namespace-base URL  命名空间的协议和主机 (设置: 数据接口\\命名空间)\n"
    "  --registry FILE       设置库文件 (本机; 否则 $SBREP_REGISTRY)\n"
    "  --help                显示本说明\n"
    "  退出码: 0 已生成, 1 失败或取消, 2 用法错误。";

constexpr const char kRegUsageEnglish[] =
    "usage: sbrep reg get SUBKEY NAME [--integer] [--product PRODUCT] [--registry FILE]\n"
    "       sbrep reg put SUBKEY NAME VALUE [--integer] [--product PRODUCT] [--registry FILE]\n"
    "       sbrep reg delete SUBKEY NAME [--product PRODUCT] [--registry FILE]\n"
    "       sbrep reg names SUBKEY [--product PRODUCT] [--registry FILE]\n"
    "  Reads and edits the suite's settings below HKEY_LOCAL_MACHINE (natively the\n"
    "  settings store file). An empty NAME (\"\") is the key's default value.\n"
    "  --integer             a 32-bit integer value (otherwise a string)\n"
    "  --product PRODUCT     the product key (default: the running product)\n"
    "  --registry FILE       the settings store file (natively; else $SBREP_REGISTRY)\n"
    "  --help                this text\n"
    "  Exit status: 0 done, 1 no such key or value, 2 usage error.";

constexpr const char kRegUsageChinese[] =
    "用法: sbrep reg get SUBKEY NAME [--integer] [--product PRODUCT] [--registry FILE]\n"
    "      sbrep reg put SUBKEY NAME VALUE [--integer] [--product PRODUCT] [--registry FILE]\n"
    "      sbrep reg delete SUBKEY NAME [--product PRODUCT] [--registry FILE]\n"
    "      sbrep reg names SUBKEY [--product PRODUCT] [--registry FILE]\n"
    "  读取和修改套件在 HKEY_LOCAL_MACHINE 下的设置 (本机: 设置库文件)。\n"
    "  空的 NAME (\"\") 表示键的默认值。\n"
    "  --integer             32 位整数值 (否则为字符串)\n"
    "  --product PRODUCT     产品键 (默认: 正在运行的产品)\n"
    "  --registry FILE       设置库文件 (本机; 否则 $SBREP_REGISTRY)\n"
    "  --help                显示本说明\n"
    "  退出码: 0 完成, 1 没有该键或值, 2 用法错误。";

constexpr const char kCheckUsageEnglish[] =
    "usage: sbrep check SOURCE [--json] [--strict]\n"
    "  Reads the filing-data file SOURCE as an export would, without a tax card and\n"
    "  without writing anything, and reports every fault it finds: each statement\n"
    "  is read on its own. Then it checks each statement's arithmetic (its totals\n"
    "  and the balance) and warns of every identity that fails.\n"
    "  --json                the report as one JSON object, in UTF-8\n"
    "  --strict              a warning on the arithmetic exits 1 too\n"
    "  --help                this text\n"
    "  Exit status: 0 no faults (warnings allowed), 1 faults found (--strict: or\n"
    "  warnings), 2 usage error.";

constexpr const char kCheckUsageChinese[] =
    "用法: sbrep check SOURCE [--json] [--strict]\n"
    "  像导出一样读取申报数据文件 SOURCE, 不需要税卡, 不写任何文件, 报告发现的\n"
    "  所有错误: 每张报表单独读取。然后核对每张报表的表内勾稽关系 (合计与平衡),\n"
    "  对每个不符的关系给出警告。\n"
    "  --json                以一个 JSON 对象 (UTF-8) 输出报告\n"
    "  --strict              勾稽关系有警告时退出码也为 1\n"
    "  --help                显示本说明\n"
    "  退出码: 0 无误 (可有警告), 1 有错误 (--strict: 或有警告), 2 用法错误。";

constexpr const char kShowUsageEnglish[] =
    "usage: sbrep show FILE [--statement balance|income]\n"
    "  Prints the statements of FILE as tables: a filing-data file (DZSBB) or a\n"
    "  monthly statements file that the export wrote (月度财务报表); a source and\n"
    "  its export give the same tables.\n"
    "  --statement balance   the balance sheet alone\n"
    "  --statement income    the income statement and its supplement alone\n"
    "  --help                this text\n"
    "  Exit status: 0 shown, 1 the file could not be loaded or read, 2 usage error.";

constexpr const char kShowUsageChinese[] =
    "用法: sbrep show FILE [--statement balance|income]\n"
    "  以表格显示 FILE 中的报表: 申报数据文件 (DZSBB) 或导出生成的月度财务报表文件\n"
    "  (月度财务报表); 申报数据和由它导出的文件显示相同的表格。\n"
    "  --statement balance   只显示资产负债表\n"
    "  --statement income    只显示利润表及其补充资料\n"
    "  --help                显示本说明\n"
    "  退出码: 0 已显示, 1 文件无法载入或读取, 2 用法错误。";

constexpr const char kUsageEnglish[] =
    "usage: sbrep export SOURCE [--out DIR] [options]      the monthly statements file\n"
    "       sbrep check SOURCE [--json] [--strict]         whether SOURCE can be exported\n"
    "       sbrep show FILE [--statement balance|income]   the statements as tables\n"
    "       sbrep reg get|put|delete|names ...             the suite's settings\n"
    "       sbrep --help | --version\n"
    "  sbrep COMMAND --help: the options of each command (export, check, show, reg).\n"
    "examples:\n"
    "  sbrep export filing.xml --out out\n"
    "  sbrep check filing.xml --json\n"
    "  sbrep show out/YDCWBB_91110105MA01K7XQ3B_202611.XML --statement income\n"
    "  sbrep reg put 税卡 纳税人识别号 91110105MA01K7XQ3B";

constexpr const char kUsageChinese[] =
    "用法: sbrep export SOURCE [--out DIR] [选项]          导出月度财务报表\n"
    "      sbrep check SOURCE [--json] [--strict]         检查 SOURCE 能否导出\n"
    "      sbrep show FILE [--statement balance|income]   以表格显示报表\n"
    "      sbrep reg get|put|delete|names ...             套件的设置\n"
    "      sbrep --help | --version\n"
    "  sbrep 命令 --help: 各命令 (export, check, show, reg) 的选项。\n"
    "示例:\n"
    "  sbrep export filing.xml --out out\n"
    "  sbrep check filing.xml --json\n"
    "  sbrep show out/YDCWBB_91110105MA01K7XQ3B_202611.XML --statement income\n"
    "  sbrep reg put 税卡 纳税人识别号 91110105MA01K7XQ3B";

// In the order of Message, which Text relies on (checked below).
constexpr Entry kEntries[] = {
    {Message::kUsage, kUsageEnglish, kUsageChinese},
    {Message::kExportUsage, kExportUsageEnglish, kExportUsageChinese},
    {Message::kRegUsage, kRegUsageEnglish, kRegUsageChinese},
    {Message::kCheckUsage, kCheckUsageEnglish, kCheckUsageChinese},
    {Message::kShowUsage, kShowUsageEnglish, kShowUsageChinese},
    {Message::kUnknownCommand, "unknown command %1 (did you mean %2?)",
     "未知命令 %1 (是否要用 %2?)"},
    {Message::kUnknownOption, "unknown option %1 (did you mean %2?)", "未知选项 %1 (是否要用 %2?)"},
    {Message::kNeedsValue, "%1 needs a value", "%1 需要一个值"},
    {Message::kNeedsNonEmptyValue, "%1 needs a non-empty value", "%1 需要一个非空的值"},
    {Message::kPeriodFormat, "--period takes YYYY-MM, e.g. 2026-07",
     "--period 的格式是 YYYY-MM, 例如 2026-07"},
    {Message::kMoreThanOneSource, "more than one SOURCE", "SOURCE 多于一个"},
    {Message::kSourceMissing, "SOURCE is missing", "缺少 SOURCE"},
    {Message::kMoreThanOneFile, "more than one FILE", "FILE 多于一个"},
    {Message::kFileMissing, "FILE is missing", "缺少 FILE"},
    {Message::kStatementValue, "--statement takes balance or income, not %1",
     "--statement 的值是 balance 或 income, 而不是 %1"},
    {Message::kOutNeeded, "--out DIR is needed when standard input is not a terminal",
     "标准输入不是终端时需要 --out DIR"},
    {Message::kNoAction, "no action given (get, put, delete or names)",
     "没有给出操作 (get, put, delete 或 names)"},
    {Message::kUnknownAction, "unknown action %1 (did you mean %2?)", "未知操作 %1 (是否要用 %2?)"},
    {Message::kTakesArguments, "%1 takes %2 argument(s), not %3",
     "%1 需要 %2 个参数, 而不是 %3 个"},
    {Message::kIntegerOnlyForGetPut, "--integer is for get and put", "--integer 只用于 get 和 put"},
    {Message::kIntegerValue, "--integer needs a 32-bit decimal integer, not %1",
     "--integer 需要一个 32 位十进制整数, 而不是 %1"},
    {Message::kNoKey, "no key HKEY_LOCAL_MACHINE\\%1%2", "没有键 HKEY_LOCAL_MACHINE\\%1%2"},
    {Message::kNoValue, "no value \"%1\" in HKEY_LOCAL_MACHINE\\%2",
     "HKEY_LOCAL_MACHINE\\%2 中没有值 \"%1\""},
    {Message::kNotAnInteger, "the value \"%1\" in HKEY_LOCAL_MACHINE\\%2 is no integer",
     "HKEY_LOCAL_MACHINE\\%2 中的值 \"%1\" 不是整数"},
    {Message::kNotAString, "the value \"%1\" in HKEY_LOCAL_MACHINE\\%2 is no string",
     "HKEY_LOCAL_MACHINE\\%2 中的值 \"%1\" 不是字符串"},
    {Message::kTryInteger, " (try --integer)", " (请用 --integer)"},
    {Message::kTryWithoutInteger, " (try without --integer)", " (请去掉 --integer)"},
    {Message::kCannotOpenKey, "cannot open or create HKEY_LOCAL_MACHINE\\%1%2",
     "无法打开或创建 HKEY_LOCAL_MACHINE\\%1%2"},
    {Message::kStoreNote, " (settings store %1)", " (设置库 %1)"},
    {Message::kCheckPassed, "The filing data \"%1\" has no faults and can be exported",
     "申报数据“%1”无误，可以导出"},
    {Message::kCheckFailed, "The filing data \"%1\" has faults and cannot be exported",
     "申报数据“%1”有错误，不能导出"},
    {Message::kCheckIncomeStatement,
     "Income statement: rows %1, supplement rows %2, report date %3",
     "利润表：%1行，补充资料：%2行，报告日：%3"},
    {Message::kCheckIncomeFault, "Income statement: %1", "利润表：%1"},
    {Message::kCheckBalanceSheet, "Balance sheet: items %1, report date %2",
     "资产负债表：%1项，报告日：%2"},
    {Message::kCheckBalanceFault, "Balance sheet: %1", "资产负债表：%1"},
    {Message::kNoStatementRecords, "the monthly statements file has no \"%1\" records",
     "月度财务报表中没有“%1”记录"},
    {Message::kOtherDocumentElement,
     "the document element is \"%1\": neither the filing data's \"DZSBB\" nor the monthly "
     "statements file's \"月度财务报表\"",
     "文档元素是“%1”，既不是申报数据的“DZSBB”，也不是月度财务报表的“月度财务报表”"},
    {Message::kArgumentNotUtf8, "argument %1 \"%2\" is not valid UTF-8 text",
     "参数 %1 “%2” 不是有效的 UTF-8 文本"},
    {Message::kLineNotUtf8, "the line read \"%1\" is not valid UTF-8 text",
     "读入的行“%1”不是有效的 UTF-8 文本"},
    {Message::kArgumentNotAnsi, "argument %1 \"%2\" cannot be held in the ANSI code page",
     "参数 %1 “%2” 无法用 ANSI 代码页表示"},
    {Message::kLineNotAnsi, "the line read \"%1\" cannot be held in the ANSI code page",
     "读入的行“%1”无法用 ANSI 代码页表示"},
    {Message::kCheckPassedWithWarnings,
     "The filing data \"%1\" can be exported, with warnings on its arithmetic",
     "申报数据“%1”可以导出，但表内勾稽关系有警告"},
    {Message::kArithmeticHolds, "the arithmetic of form %1 holds", "%1的表内勾稽关系相符"},
    {Message::kArithmeticWarnings,
     "warnings on the arithmetic of form %1:", "%1的表内勾稽关系有以下警告："},
    {Message::kArithmeticNotRecognised, "form not recognised: arithmetic not checked",
     "未能识别表式：未检查表内勾稽关系"},
    {Message::kArithmeticTotalMismatch,
     "  line %1 %2, %3: holds %4, its lines give %5 (%6), difference %7",
     "  第%1行 %2，%3：填列%4，按%6计算为%5，差额%7"},
    {Message::kArithmeticBalanceMismatch,
     "  line %1 %2, %3: holds %4, but line %5 %6 holds %7, difference %8: the balance sheet "
     "does not balance",
     "  第%1行 %2，%3：填列%4，而第%5行 %6 填列%7，差额%8：资产负债表不平衡"},
    {Message::kArithmeticNotANumber,
     "  line %1 %2, %3: \"%4\" is not a number; the identities that use it are not checked",
     "  第%1行 %2，%3：“%4”不是数字，用到它的勾稽关系未检查"},
    {Message::kArithmeticLineMissing, "  line %1 %2: line %3 %4 is missing, %5 not checked",
     "  第%1行 %2：缺少第%3行 %4，%5未检查"},
    {Message::kArithmeticEmpty, "(empty)", "（空）"},
};

constexpr bool EveryMessageInOrder() {
  if (std::size(kEntries) != static_cast<std::size_t>(Message::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    if (kEntries[i].id != static_cast<Message>(i)) return false;
  }
  return true;
}
static_assert(EveryMessageInOrder(), "kEntries holds each Message once, in the enum's order");

std::optional<Language>& ChosenLanguage() {
  static std::optional<Language> language;
  return language;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1] ? 1 : 0)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

Language CurrentLanguage() {
  if (!ChosenLanguage()) ChosenLanguage() = LocaleLanguage();
  return *ChosenLanguage();
}

void SetLanguage(Language language) { ChosenLanguage() = language; }

System::AnsiString Text(Message message, std::initializer_list<System::AnsiString> args) {
  const Entry* entry = &kEntries[static_cast<std::size_t>(message)];
  const char* utf8 = CurrentLanguage() == Language::kChinese ? entry->chinese : entry->english;
  // '%' and the digits never occur inside a multi-byte character of the narrow
  // encodings (GBK trail bytes start at 0x40; GB18030's four-byte digits follow
  // a lead byte), so a "%1" found in the narrow text is the placeholder.
  const std::string narrow = platform::AnsiFromUtf8(utf8).str();
  std::string text;
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    const char next = i + 1 < narrow.size() ? narrow[i + 1] : '\0';
    if (narrow[i] == '%' && next >= '1' && next <= '9' &&
        static_cast<std::size_t>(next - '1') < args.size()) {
      text += args.begin()[next - '1'].str();
      ++i;
    } else {
      text += narrow[i];
    }
  }
  return System::AnsiString(std::move(text));
}

std::string_view Nearest(std::string_view word, const std::vector<std::string_view>& known) {
  if (!word.empty()) {
    for (std::string_view candidate : known) {
      if (candidate.substr(0, word.size()) == word) return candidate;
    }
  }
  std::string_view best = known.front();
  std::size_t best_distance = EditDistance(word, best);
  for (std::string_view candidate : known) {
    const std::size_t distance = EditDistance(word, candidate);
    if (distance < best_distance) {
      best = candidate;
      best_distance = distance;
    }
  }
  return best;
}

}  // namespace cli
