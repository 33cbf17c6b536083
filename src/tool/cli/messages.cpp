// The catalogue: each message in English and in Chinese, side by side, so that
// no text of the tool exists in one language only.
#include "cli/messages.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "cli/display_width.h"
#include "platform/text/text.h"

namespace cli {
namespace {

// One row of the catalogue. It holds only an enumerator and pointers to literals, so the whole
// table is a compile-time constant and its order can be checked before the program ever runs.
struct Entry {
  // Not used to find a message: Text and HasChinese index the table by the enumerator's value. The
  // id is there for EveryMessageInOrder, which compares it with the row's position.
  Message id;
  // UTF-8, and present in every row, since it is also what a Chinese user gets when the row has no
  // Chinese text. The placeholders %1 to %9 stand for the arguments in the order the caller passes
  // them.
  const char* english;
  // UTF-8, or nullptr where the message exists in English alone. The placeholders may come in
  // another order than in the English text, because each names its argument by number: kNoValue
  // has "%1" before %2 in English and %2 before “%1” in Chinese. When the arguments of a message
  // change, both texts and the callers have to change together.
  const char* chinese;
};

// The English text still names the settings in Chinese, because those are the names under which
// they are stored and must be typed. It therefore needs the conversion from UTF-8 in Text just as
// the Chinese one does. The doubled backslash in the literal prints as one, the separator between
// subkey and value name.
constexpr const char kExportUsageEnglish[] =
    "usage: sbrep export SOURCE [--out DIR] [--name NAME] [--code CODE] [--period YYYY-MM]\n"
    "                    [--namespace-base URL] [--registry FILE] [--dry-run] [--no-clobber]\n"
    "  Exports the filing-data file SOURCE (\"-\": standard input) as the monthly\n"
    "  statements file DIR/YDCWBB_<code>_<year><month>.XML, replacing a file of that\n"
    "  name. A value not given is read from the settings.\n"
    "  -o, --out DIR         the output folder (without it, asked for on the terminal)\n"
    "  --name NAME           the taxpayer's name (settings: 税卡\\纳税人名称)\n"
    "  --code CODE           the taxpayer's code (settings: 税卡\\纳税人识别号)\n"
    "  --period YYYY-MM      the tax period (settings: 系统参数\\所属年度, 所属月份)\n"
    "  --namespace-base URL  scheme and host of the namespaces (settings: 数据接口\\命名空间)\n"
    "  --registry FILE       the settings store file (natively; else $SBREP_REGISTRY)\n"
    "  -n, --dry-run         print the file it would write and where each value\n"
    "                        comes from; write nothing\n"
    "  --no-clobber          leave an existing file alone and fail\n"
    "  -h, --help            this text\n"
    "  Exit status: 0 written, 1 failed or cancelled, 2 usage error.";

// The continuation line is indented by 19 spaces here and by 20 in the English text. The three
// wide characters of “用法：” fill six terminal columns where "usage: " fills seven, and "sbrep
// export " adds thirteen to either. Indents have to be counted in columns, not in characters or
// bytes.
constexpr const char kExportUsageChinese[] =
    "用法：sbrep export SOURCE [--out DIR] [--name NAME] [--code CODE] [--period YYYY-MM]\n"
    "                   [--namespace-base URL] [--registry FILE] [--dry-run] [--no-clobber]\n"
    "  把申报数据文件 SOURCE（“-”表示标准输入）导出为月度财务报表\n"
    "  DIR/YDCWBB_<识别号>_<年><月>.XML，同名文件将被替换。没有给出的值从设置中读取。\n"
    "  -o, --out DIR         输出目录（没有时在终端上询问）\n"
    "  --name NAME           纳税人名称（设置：税卡\\纳税人名称）\n"
    "  --code CODE           纳税人识别号（设置：税卡\\纳税人识别号）\n"
    "  --period YYYY-MM      所属期（设置：系统参数\\所属年度、所属月份）\n"
    "  --namespace-base URL  命名空间的协议和主机（设置：数据接口\\命名空间）\n"
    "  --registry FILE       设置库文件（本机；否则为 $SBREP_REGISTRY）\n"
    "  -n, --dry-run         显示将要生成的文件和各个值的来源，不写任何文件\n"
    "  --no-clobber          文件已存在时不替换，导出失败\n"
    "  -h, --help            显示本说明\n"
    "  退出码：0 已生成，1 失败或取消，2 用法错误。";

// The four actions are also listed in the texts of kNoAction and kUnknownActionNoHint, and the
// limit of --integer to get and put is repeated in kIntegerOnlyForGetPut. A new action or a wider
// use of the option has to be entered in all of these, in both languages.
constexpr const char kRegUsageEnglish[] =
    "usage: sbrep reg get SUBKEY NAME [--integer] [--product PRODUCT] [--registry FILE]\n"
    "       sbrep reg put SUBKEY NAME VALUE [--integer] [--product PRODUCT] [--registry FILE]\n"
    "       sbrep reg delete SUBKEY NAME [--product PRODUCT] [--registry FILE]\n"
    "       sbrep reg names SUBKEY [--product PRODUCT] [--registry FILE]\n"
    "  Reads and edits the suite's settings below HKEY_LOCAL_MACHINE (natively the\n"
    "  settings store file). An empty NAME (\"\") is the key's default value; a word\n"
    "  after \"--\" is never an option.\n"
    "  --integer             a 32-bit integer value (otherwise a string)\n"
    "  --product PRODUCT     the product key (default: the running product)\n"
    "  --registry FILE       the settings store file (natively; else $SBREP_REGISTRY)\n"
    "  -h, --help            this text\n"
    "  Exit status: 0 done, 1 no such key or value, 2 usage error.";

// The pair of quotes for the empty NAME stays in ASCII, because that is what the user types in a
// shell; quotes that only belong to the sentence, as around “--”, are Chinese ones and need no
// escape in the literal. The further lines start with six spaces, the width of “用法：”.
constexpr const char kRegUsageChinese[] =
    "用法：sbrep reg get SUBKEY NAME [--integer] [--product PRODUCT] [--registry FILE]\n"
    "      sbrep reg put SUBKEY NAME VALUE [--integer] [--product PRODUCT] [--registry FILE]\n"
    "      sbrep reg delete SUBKEY NAME [--product PRODUCT] [--registry FILE]\n"
    "      sbrep reg names SUBKEY [--product PRODUCT] [--registry FILE]\n"
    "  读取和修改套件在 HKEY_LOCAL_MACHINE 下的设置（本机：设置库文件）。\n"
    "  空的 NAME（\"\"）表示键的默认值；“--”之后的词都不是选项。\n"
    "  --integer             32 位整数值（否则为字符串）\n"
    "  --product PRODUCT     产品键（默认：正在运行的产品）\n"
    "  --registry FILE       设置库文件（本机；否则为 $SBREP_REGISTRY）\n"
    "  -h, --help            显示本说明\n"
    "  退出码：0 完成，1 没有该键或值，2 用法错误。";

// The exit statuses listed here are a contract for scripts and differ between commands: a SOURCE
// that cannot be read is status 2 for check, while show reports a file it cannot load with status
// 1. Keep the text in step with the command when either changes.
constexpr const char kCheckUsageEnglish[] =
    "usage: sbrep check SOURCE [--json] [--strict]\n"
    "  Reads the filing-data file SOURCE (\"-\": standard input) as an export would,\n"
    "  without a tax card and without writing anything, and reports every fault it\n"
    "  finds: each statement is read on its own. Then it checks each statement's\n"
    "  arithmetic (its totals and the balance) and warns of every identity that fails.\n"
    "  --json                the report as one JSON object, in UTF-8\n"
    "  --strict              a warning on the arithmetic exits 1 too\n"
    "  -h, --help            this text\n"
    "  Exit status: 0 no faults (warnings allowed), 1 faults found (--strict: or\n"
    "  warnings), 2 usage error or SOURCE cannot be read.";

// Wrapped on its own rather than line by line after the English, since a Chinese character takes
// two columns and the sentences break elsewhere. Only the options and the exit statuses have to
// match the English text one for one.
constexpr const char kCheckUsageChinese[] =
    "用法：sbrep check SOURCE [--json] [--strict]\n"
    "  像导出一样读取申报数据文件 SOURCE（“-”表示标准输入），不需要税卡，不写任何\n"
    "  文件，报告发现的所有错误：每张报表单独读取。然后核对每张报表的表内勾稽关系\n"
    "  （合计与平衡），对每个不符的关系给出警告。\n"
    "  --json                以一个 JSON 对象（UTF-8）输出报告\n"
    "  --strict              勾稽关系有警告时退出码也为 1\n"
    "  -h, --help            显示本说明\n"
    "  退出码：0 无误（可有警告），1 有错误（--strict：或有警告），2 用法错误或 SOURCE\n"
    "  无法读取。";

// The two kinds of file named here are told apart by their document element, "DZSBB" or "月度财务报表".
// kOtherDocumentElement names the same two when a file has neither, so a third kind would have to
// be added to both messages.
constexpr const char kShowUsageEnglish[] =
    "usage: sbrep show FILE [--statement balance|income]\n"
    "  Prints the statements of FILE (\"-\": standard input) as tables: a filing-data\n"
    "  file (DZSBB) or a monthly statements file that the export wrote (月度财务报表);\n"
    "  a source and its export give the same tables.\n"
    "  --statement balance   the balance sheet alone\n"
    "  --statement income    the income statement and its supplement alone\n"
    "  -h, --help            this text\n"
    "  Exit status: 0 shown, 1 the file could not be loaded or read, 2 usage error.";

// The values balance and income stay in English, as do the option names: they are the words the
// command line takes, not descriptions, and a translated one would mislead the user into typing
// it.
constexpr const char kShowUsageChinese[] =
    "用法：sbrep show FILE [--statement balance|income]\n"
    "  以表格显示 FILE（“-”表示标准输入）中的报表：申报数据文件（DZSBB）或导出生成的\n"
    "  月度财务报表文件（月度财务报表）；申报数据和由它导出的文件显示相同的表格。\n"
    "  --statement balance   只显示资产负债表\n"
    "  --statement income    只显示利润表及其补充资料\n"
    "  -h, --help            显示本说明\n"
    "  退出码：0 已显示，1 文件无法载入或读取，2 用法错误。";

// Printed by Run in two ways: as the answer to a request for help, with status 0, and on the error
// output with status 2 when no command or an unknown one was given. It shows only a summary of
// each command, so the full option lists live in the command texts above and need not be repeated
// here.
constexpr const char kUsageEnglish[] =
    "usage: sbrep export SOURCE [--out DIR] [options]      the monthly statements file\n"
    "       sbrep check SOURCE [--json] [--strict]         whether SOURCE can be exported\n"
    "       sbrep show FILE [--statement balance|income]   the statements as tables\n"
    "       sbrep reg get|put|delete|names ...             the suite's settings\n"
    "       sbrep --help | --version\n"
    "  The options of each command (export, check, show, reg): sbrep help COMMAND,\n"
    "  or sbrep COMMAND --help.\n"
    "examples:\n"
    "  sbrep export filing.xml --out out\n"
    "  sbrep check filing.xml --json\n"
    "  sbrep show out/YDCWBB_91110105MA01K7XQ3B_202611.XML --statement income\n"
    "  sbrep reg put 税卡 纳税人识别号 91110105MA01K7XQ3B";

// The example lines are the same as in the English text, since they are meant to be copied into a
// terminal. Of the words in the synopsis only those that stand for something else are translated,
// such as 选项 for "[options]" and 命令 for "COMMAND".
constexpr const char kUsageChinese[] =
    "用法：sbrep export SOURCE [--out DIR] [选项]          导出月度财务报表\n"
    "      sbrep check SOURCE [--json] [--strict]         检查 SOURCE 能否导出\n"
    "      sbrep show FILE [--statement balance|income]   以表格显示报表\n"
    "      sbrep reg get|put|delete|names ...             套件的设置\n"
    "      sbrep --help | --version\n"
    "  各命令（export、check、show、reg）的选项：sbrep help 命令，或 sbrep 命令 --help。\n"
    "示例：\n"
    "  sbrep export filing.xml --out out\n"
    "  sbrep check filing.xml --json\n"
    "  sbrep show out/YDCWBB_91110105MA01K7XQ3B_202611.XML --statement income\n"
    "  sbrep reg put 税卡 纳税人识别号 91110105MA01K7XQ3B";

// Run passes SBREP_VERSION as the one argument, which takes the place of %1. Called without an
// argument, Text would print the "%1" itself.
constexpr const char kVersionEnglish[] =
    "sbrep %1\n"
    "Copyright (C) 2026 Orvantis.\n"
    "Licence: for use with Quillmark under Quillmark's licence terms; no warranty beyond them.";

// Needs the same %1 as the English text: a translation that left it out would still compile and
// would print no version number.
constexpr const char kVersionChinese[] =
    "sbrep %1\n"
    "版权所有 (C) 2026 Orvantis。\n"
    "许可：按 Quillmark 的许可条款与 Quillmark 一同使用；除该条款外不提供任何担保。";

// In the order of Message, which Text relies on (checked below).
constexpr Entry kEntries[] = {
    {Message::kUsage, kUsageEnglish, kUsageChinese},
    {Message::kExportUsage, kExportUsageEnglish, kExportUsageChinese},
    {Message::kRegUsage, kRegUsageEnglish, kRegUsageChinese},
    {Message::kCheckUsage, kCheckUsageEnglish, kCheckUsageChinese},
    {Message::kShowUsage, kShowUsageEnglish, kShowUsageChinese},
    {Message::kVersion, kVersionEnglish, kVersionChinese},
    {Message::kUnknownCommand, "unknown command %1 (did you mean %2?)",
     "未知命令 %1（是否要用 %2？）"},
    {Message::kUnknownCommandNoHint, "unknown command %1", "未知命令 %1"},
    {Message::kUnknownOption, "unknown option %1 (did you mean %2?)",
     "未知选项 %1（是否要用 %2？）"},
    {Message::kUnknownOptionNoHint, "unknown option %1", "未知选项 %1"},
    {Message::kNeedsValue, "%1 needs a value", "%1 需要一个值"},
    {Message::kNeedsNonEmptyValue, "%1 needs a non-empty value", "%1 需要一个非空的值"},
    {Message::kTakesNoValue, "%1 takes no value", "%1 不带值"},
    {Message::kValueNotOneOf, "%1 takes %2, not %3", "%1 的值是 %2，而不是 %3"},
    {Message::kWordMissing, "%1 is missing", "缺少 %1"},
    {Message::kMoreThanOneWord, "more than one %1", "%1 多于一个"},
    {Message::kPeriodFormat, "--period takes YYYY-MM, e.g. 2026-07",
     "--period 的格式是 YYYY-MM，例如 2026-07"},
    {Message::kOutNeeded, "--out DIR is needed when standard input is not a terminal",
     "标准输入不是终端时需要 --out DIR"},
    {Message::kNoAction, "no action given (get, put, delete or names)",
     "没有给出操作（get、put、delete 或 names）"},
    {Message::kUnknownAction, "unknown action %1 (did you mean %2?)",
     "未知操作 %1（是否要用 %2？）"},
    {Message::kUnknownActionNoHint, "unknown action %1 (get, put, delete or names)",
     "未知操作 %1（get、put、delete 或 names）"},
    {Message::kTakesArguments, "%1 takes %2 argument(s), not %3",
     "%1 需要 %2 个参数，而不是 %3 个"},
    {Message::kIntegerOnlyForGetPut, "--integer is for get and put", "--integer 只用于 get 和 put"},
    {Message::kIntegerValue, "--integer needs a 32-bit decimal integer, not %1",
     "--integer 需要一个 32 位十进制整数，而不是 %1"},
    {Message::kNoKey, "no key HKEY_LOCAL_MACHINE\\%1%2", "没有键 HKEY_LOCAL_MACHINE\\%1%2"},
    {Message::kNoValue, "no value \"%1\" in HKEY_LOCAL_MACHINE\\%2",
     "HKEY_LOCAL_MACHINE\\%2 中没有值“%1”"},
    {Message::kNotAnInteger, "the value \"%1\" in HKEY_LOCAL_MACHINE\\%2 is no integer",
     "HKEY_LOCAL_MACHINE\\%2 中的值“%1”不是整数"},
    {Message::kNotAString, "the value \"%1\" in HKEY_LOCAL_MACHINE\\%2 is no string",
     "HKEY_LOCAL_MACHINE\\%2 中的值“%1”不是字符串"},
    {Message::kTryInteger, " (try --integer)", "（请用 --integer）"},
    {Message::kTryWithoutInteger, " (try without --integer)", "（请去掉 --integer）"},
    {Message::kCannotOpenKey, "cannot open or create HKEY_LOCAL_MACHINE\\%1%2",
     "无法打开或创建 HKEY_LOCAL_MACHINE\\%1%2"},
    {Message::kStoreNote, " (settings store %1)", "（设置库 %1）"},
    {Message::kStandardInput, "standard input", "标准输入"},
    {Message::kStandardOutput, "standard output", "标准输出"},
    {Message::kStandardError, "standard error", "标准错误"},
    {Message::kCannotWrite, "cannot write to %1: %2", "无法写入%1：%2"},
    {Message::kCannotOpen, "cannot open \"%1\": %2", "无法打开“%1”：%2"},
    {Message::kNotRegularFile, "\"%1\" is not a regular file", "“%1”不是普通文件"},
    {Message::kCannotUseFolder, "cannot write into the folder \"%1\": %2",
     "无法写入文件夹“%1”：%2"},
    {Message::kNotAFolder, "\"%1\" is not a folder", "“%1”不是文件夹"},
    {Message::kInputTooLarge, "%1 holds more than %2 bytes, the limit of a filing-data source",
     "%1超过月度申报数据的上限%2字节"},
    {Message::kCannotReadInput, "cannot read %1: %2", "无法读取%1：%2"},
    {Message::kStoreMissing, "the settings store \"%1\" does not exist", "设置库“%1”不存在"},
    {Message::kStoreNotFile, "the settings store \"%1\" is not a regular file",
     "设置库“%1”不是普通文件"},
    {Message::kStoreUnreadable,
     "the settings store \"%1\" cannot be read as one (another program's file, damaged, or "
     "locked)",
     "设置库“%1”无法作为设置库读取（其他程序的文件、已损坏或被锁定）"},
    {Message::kExportWritten, "The file was written: %1", "成功生成文件在：%1"},
    {Message::kExportNotMade, "No balance sheet and income statement file was made.",
     "没有生成资产负债表、利润表文件！"},
    {Message::kExportCancelled, "no output folder was chosen", "没有选择输出目录"},
    {Message::kFolderQuestion,
     "The folder to write the XML file in:", "选择目录要生成XML文件的目录"},
    {Message::kOutOfMemory, "out of memory", "内存不足"},
    {Message::kExportExists, "\"%1\" exists and --no-clobber leaves it alone",
     "“%1”已存在，--no-clobber 不替换它"},
    {Message::kNoCode,
     "no taxpayer code: give --code CODE, or set it with: sbrep reg put 税卡 纳税人识别号 CODE%1",
     "没有纳税人识别号：请给出 --code CODE，或者用 sbrep reg put 税卡 纳税人识别号 CODE 设置%1"},
    {Message::kWarning, "warning: %1", "警告：%1"},
    {Message::kPeriodFromClock,
     "系统参数\\%1 is not in the settings%3: the clock gives %2 (give --period YYYY-MM, or "
     "set it with: %4)",
     "设置%3中没有 系统参数\\%1：使用时钟的 %2（请给出 --period YYYY-MM，或者用 %4 设置）"},
    {Message::kStoredNotInteger,
     "系统参数\\%1 in the settings%3 is the text \"%2\", not an integer (set it with: %4)",
     "设置%3中的 系统参数\\%1 是文本“%2”，不是整数（请用 %4 设置）"},
    {Message::kStoredMonthInvalid,
     "系统参数\\%1 in the settings%3 is %2, which is no month from 1 to 12 (give --period "
     "YYYY-MM, or set it with: %4)",
     "设置%3中的 系统参数\\%1 是 %2，不是 1 到 12 的月份（请给出 --period YYYY-MM，或者用 %4 "
     "设置）"},
    {Message::kPeriodNotReportMonth,
     "the tax period %1 is not the month of the %2's report date %3 (give --period %4 if that "
     "month is meant)",
     "所属期 %1 不是%2报告日 %3 所在的月份（如果指的是该月，请给出 --period %4）"},
    {Message::kIncomeStatementName, "income statement", "利润表"},
    {Message::kBalanceSheetName, "balance sheet", "资产负债表"},
    {Message::kBlankCode, "the taxpayer code \"%1\" is empty or blank: the file is named %2",
     "纳税人识别号“%1”为空或只有空白：文件名为 %2"},
    {Message::kDryRunWould, "would write: %1", "将要生成：%1"},
    {Message::kDryRunSetting, "%1: %2 (%3)", "%1：%2（%3）"},
    {Message::kFromOption, "option %1", "选项 %1"},
    {Message::kFromStore, "settings%1", "设置%1"},
    {Message::kFromClock, "the clock", "时钟"},
    {Message::kFromDefault, "the default", "默认值"},
    {Message::kFromNowhere, "not set", "未设置"},
    {Message::kDryRunNothingWritten, "dry run: nothing was written", "试运行：没有写任何文件"},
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
    {Message::kFaultSourceNotGiven, "no source was given", nullptr},
    {Message::kFaultSourceNotAFile, "the source \"%1\" does not exist or is not a file", nullptr},
    {Message::kFaultDocumentElement, "the document element is \"%1\", not \"DZSBB\"", nullptr},
    {Message::kFaultMissingElement, "the element \"%1\" is missing", nullptr},
    {Message::kFaultMissingChildElement, "the element \"%2\" is missing in \"%1\"", nullptr},
    {Message::kFaultNoChildNodes, "the element \"%1\" has no child nodes", nullptr},
    {Message::kFaultHeaderHoldsElements,
     "the second child of the %1's header \"%2\" holds elements, not text", nullptr},
    {Message::kFaultCellHoldsElements,
     "cell %4 of row %3 of the %1's \"%2\" holds elements, not text", nullptr},
    {Message::kFaultTooManyRows, "the %1 has %2 rows, more than the %3 it may have", nullptr},
    {Message::kFaultSettingNotXml,
     "the setting \"%1\" holds a character an XML file cannot hold: %2", nullptr},
    {Message::kFaultCodeNotForFileName,
     "the taxpayer code \"%1\" holds characters a file name cannot have", nullptr},
    {Message::kFaultTaxCardNoCode,
     "no tax card information: the settings \"税卡\" hold no \"纳税人识别号\"", nullptr},
    {Message::kSupplementName, "income statement supplement", "利润表补充资料"},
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
    {Message::kFaultFileCannotWrite, "cannot write the file \"%1\": %2", "无法写入文件“%1”：%2"},
    {Message::kFaultFileCannotCreate, "cannot create the file \"%1\": %2", "无法创建文件“%1”：%2"},
    {Message::kFaultFileCannotReplace, "cannot replace the file \"%1\": %2",
     "无法替换文件“%1”：%2"},
    {Message::kFaultFileCannotKeepContent, "cannot keep the old content of the file \"%1\": %2",
     "无法保留文件的原内容“%1”：%2"},
    {Message::kFaultFileContentKept,
     "cannot write the file \"%1\": %2; its old content is kept in \"%3\"",
     "无法写入文件“%1”：%2；原内容保留在“%3”"},
    {Message::kFaultFileNotRegular, "cannot write the file \"%1\": it is not a regular file",
     "无法写入文件“%1”：不是普通文件"},
    {Message::kFaultFileReadOnly, "cannot write the file \"%1\": the file is read-only",
     "无法写入文件“%1”：文件是只读的"},
    {Message::kFaultSourceCannotRead, "cannot read the source file \"%1\": %2",
     "无法读取源文件“%1”：%2"},
    {Message::kSystemError, "system error %1", "系统错误 %1"},
    {Message::kFaultSourceTooLarge,
     "the source \"%1\" has %2 bytes, more than the %3 bytes monthly filing data may have",
     nullptr},
    {Message::kFaultSourceGrewTooLarge,
     "the source \"%1\" has more than the %2 bytes monthly filing data may have", nullptr},
    {Message::kFaultSourceTooComplex, "the source \"%1\" is too large to be processed", nullptr},
    {Message::kFaultSourceEncodingUnknown,
     "the character encoding \"%2\" of the source \"%1\" is not supported", nullptr},
    {Message::kFaultSourceMarkMismatch,
     "the start of the source \"%1\" (%2) does not match its declared character encoding "
     "\"%3\"",
     nullptr},
    {Message::kFaultSourceDoctype,
     "the source \"%1\" holds a document type definition (DOCTYPE) and is not processed", nullptr},
    {Message::kFaultSourceTooDeep, "the elements of the source \"%1\" are nested more than %2 deep",
     nullptr},
    {Message::kFaultSourceNameTooLong,
     "the name at line %2, column %3 of the source \"%1\" is longer than %4 characters", nullptr},
    {Message::kFaultNotWellFormed,
     "the source \"%1\" is not well-formed XML: line %2, column %3: %4", nullptr},
    {Message::kFaultXmlDeclarationInvalid, "the XML declaration is not correct", nullptr},
    {Message::kFaultXmlParserReason, "%1", nullptr},
    {Message::kFaultXmlEndTagMismatch,
     "the end tag \"</%1>\" does not match the start tag \"<%2>\"", nullptr},
    {Message::kFaultXmlEndTagUnopened, "the end tag \"</%1>\" has no start tag", nullptr},
    {Message::kFaultXmlElementUnclosed, "the element \"<%1>\" is not closed", nullptr},
    {Message::kFaultXmlNoDocumentElement, "there is no document element", nullptr},
    {Message::kFaultXmlElementAfterRoot, "no element may follow the document element", nullptr},
    {Message::kFaultXmlNoNameAfterLt, "no name follows \"<\"", nullptr},
    {Message::kFaultXmlNoNameAfterEnd, "no name follows \"</\"", nullptr},
    {Message::kFaultXmlMarkupDeclaration, "an incorrect markup declaration", nullptr},
    {Message::kFaultXmlBadUtf16, "a byte sequence that is not UTF-16", nullptr},
    {Message::kFaultXmlOddUtf16, "the UTF-16 text has an odd number of bytes", nullptr},
    {Message::kFaultXmlBadDeclaredBytes,
     "a byte sequence that is not in the declared encoding \"%1\"", nullptr},
    {Message::kFaultXmlBadUtf8, "a byte sequence that is not UTF-8", nullptr},
    {Message::kFaultXmlCharacterNotAllowed, "the character %1 is not allowed", nullptr},
    {Message::kFaultXmlExtraByteOrderMark, "an extra byte-order mark at the start", nullptr},
    {Message::kUtf8Mark, "a UTF-8 byte-order mark", "UTF-8字节顺序标记"},
    {Message::kUtf16Mark, "a UTF-16 byte-order mark", "UTF-16字节顺序标记"},
    {Message::kNoMark, "no byte-order mark", "没有字节顺序标记"},
    {Message::kFaultStoreReadFailed, "cannot read the settings store \"%1\": %2%3",
     "读取注册表存储“%1”失败：%2%3"},
    {Message::kFaultStoreOperationFailed, "the settings store could not be used: %1%2",
     "注册表存储操作失败：%1%2"},
    {Message::kStoreBusyNote, " (waited %1 ms)", "（已等待%1毫秒）"},
    {Message::kSqliteBusy, "it is in use by another process", "它正被另一进程使用"},
    {Message::kSqliteLocked, "it is locked", "它被锁定"},
    {Message::kSqliteNoMemory, "out of memory", "内存不足"},
    {Message::kSqliteReadOnly, "it cannot be written", "它不能写入"},
    {Message::kSqliteIoError, "the disk could not be read or written", "磁盘读写出错"},
    {Message::kSqliteCorrupt, "it is damaged", "它已损坏"},
    {Message::kSqliteFull, "the disk is full", "磁盘已满"},
    {Message::kSqliteCannotOpen, "the file cannot be opened", "无法打开文件"},
    {Message::kSqliteNotADatabase, "the file is not a database", "文件不是数据库"},
    {Message::kSqliteDenied, "access is denied", "没有访问权限"},
    {Message::kSqliteOther, "SQLite error %1", "SQLite错误 %1"},
    {Message::kFaultStoreNotRegular, "the settings store \"%1\" is not a regular file", nullptr},
    {Message::kFaultStoreReplaced,
     "the settings store \"%1\" was removed or replaced by another file while in use", nullptr},
    {Message::kFaultStoreReplacedByForeign,
     "the settings store \"%1\" was replaced by a file that is no settings store while in use",
     nullptr},
    {Message::kFaultStoreSqliteMissing,
     "SQLite cannot be loaded: the settings store \"%1\" cannot be opened", nullptr},
    {Message::kFaultStoreInterruptedWrite,
     "the settings store \"%1\" holds the journal of an interrupted write, which only a user "
     "who may write the store and its folder can recover",
     nullptr},
    {Message::kFaultStoreForeign,
     "the settings store \"%1\" is not this program's (another program's database, or a store "
     "of a later version)",
     nullptr},
    {Message::kFaultRegistryNoOpenKey, "cannot use the registry value \"%1\": no key is open",
     nullptr},
    {Message::kFaultRegistryKeyReadOnly,
     "cannot write the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2): the key was opened "
     "read-only",
     nullptr},
    {Message::kFaultRegistryStoreReadOnly,
     "cannot write the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2): the settings store "
     "\"%3\" cannot be written",
     nullptr},
    {Message::kFaultRegistryNameTooLong,
     "cannot write the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2): its name is longer "
     "than 16383 characters",
     nullptr},
    {Message::kFaultRegistryNotAString,
     "the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2) is no string and cannot be read", nullptr},
    {Message::kFaultRegistryNotAnInteger,
     "the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2) is no integer and cannot be read",
     nullptr},
    {Message::kFaultRegistryNoValue,
     "the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2) does not exist", nullptr},
    {Message::kFaultRegistryAccessFailed,
     "cannot use the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2): %3",
     "访问注册表值“%1”（HKEY_LOCAL_MACHINE\\%2）：%3"},
    {Message::kFaultRegistryStoreWriteFailed,
     "cannot write the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2): %3%4",
     "写入注册表值“%1”（HKEY_LOCAL_MACHINE\\%2）失败：%3%4"},
    {Message::kFaultRegistryKeyOpenFailed,
     "cannot open the registry key HKEY_LOCAL_MACHINE\\%1: %2",
     "打开注册表键“HKEY_LOCAL_MACHINE\\%1”失败：%2"},
    {Message::kFaultRegistryReadFailed,
     "cannot read the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2): %3",
     "读取注册表值“%1”（HKEY_LOCAL_MACHINE\\%2）失败：%3"},
    {Message::kFaultRegistryWriteFailed,
     "cannot write the registry value \"%1\" (HKEY_LOCAL_MACHINE\\%2): %3",
     "写入注册表值“%1”（HKEY_LOCAL_MACHINE\\%2）失败：%3"},
};

// Tells whether a message's value is also its position in kEntries, the condition under which Text
// and HasChinese may index without a search. This needs the values of Message to run from 0
// without gaps up to kCount.
constexpr bool EveryMessageInOrder() {
  // The count is compared first because the loop alone cannot see a missing last row: every row
  // that is there would be in place, yet the last message would index one past the end of the
  // table.
  if (std::size(kEntries) != static_cast<std::size_t>(Message::kCount)) return false;
  for (std::size_t i = 0; i < std::size(kEntries); ++i) {
    // Catches a swap, a duplicate and a gap alike. If the first two rows changed places, position
    // 0 would hold kExportUsage, whose value is 1, and the check would end there.
    if (kEntries[i].id != static_cast<Message>(i)) return false;
  }
  return true;
}
// A new message therefore needs an enumerator and a row at the same place, or the build stops. The
// check covers the order and the number of rows only: it does not see whether the two texts use
// the same placeholders or whether the Chinese text is nullptr.
static_assert(EveryMessageInOrder(), "kEntries holds each Message once, in the enum's order");

// The one language setting of the process, returned by reference so that CurrentLanguage and
// SetLanguage read and write the same object. As a static inside the function it is made at the
// first call, so it also works for code that asks for a text while other globals are still being
// initialised.
std::optional<Language>& ChosenLanguage() {
  // Empty means that no language has been set and the system has not been asked yet. This is a
  // state of its own, apart from English, which is a valid answer.
  static std::optional<Language> language;
  return language;
}

// An argument as a message shows it: what would act on the terminal replaced.
std::string Shown(const System::AnsiString& arg) {
  const std::string& narrow = arg.str();
  // Most arguments are short ASCII words, and for them this test saves the way to wide characters
  // and back. An empty argument counts as plain, since all_of is true for an empty range, and so
  // is returned as it is.
  const bool plain = std::all_of(narrow.begin(), narrow.end(), [](char c) {
    // Gives values from 0 to 255 whether or not char is signed on the platform. A byte 0xD6, which
    // can begin a GBK character, is 214 here and fails the upper bound below, so text with such
    // bytes takes the longer way.
    const auto byte = static_cast<unsigned char>(c);
    // Space (0x20) to tilde (0x7E). Line feed (0x0A), escape (0x1B) and delete (0x7F) lie outside,
    // so one of them anywhere in the argument sends the whole of it through Printable.
    return byte >= 0x20 && byte < 0x7F;
  });
  if (plain) return narrow;
  // Characters have to be judged whole: the second byte of a GBK character can be 0x5C, the code
  // of a backslash, so a byte-wise test would take it for ASCII. Printable therefore gets wide
  // text, and its result goes back to the narrow encoding in which Text builds the message. Only
  // arguments come this way; the line breaks of the catalogue's own texts are kept.
  return platform::AnsiFromWide(Printable(platform::WideFromAnsi(arg.view()))).str();
}

}  // namespace

// The language in which Text renders. It is settled at the first call and then kept, so that later
// changes to the environment do not mix two languages in one run.
Language CurrentLanguage() {
  // LocaleLanguage is asked only if SetLanguage has not been called before. Natively,
  // LANG=zh_CN.UTF-8 alone gives Chinese, while LC_ALL=C beside it gives English, because the
  // first variable that is set and not empty decides.
  if (!ChosenLanguage()) ChosenLanguage() = LocaleLanguage();
  return *ChosenLanguage();
}

// Takes effect for the texts rendered from now on, also when a language was already in use;
// strings that Text has returned before keep theirs. Called before the first text, it keeps the
// system from being asked at all.
void SetLanguage(Language language) { ChosenLanguage() = language; }

System::AnsiString Text(Message message, std::initializer_list<System::AnsiString> args) {
  // Lets callers write the arguments in braces, as in Text(id, {a, b}). The vector has to be built
  // explicitly: passing args on as it is would choose this same overload again and recurse without
  // end.
  return Text(message, std::vector<System::AnsiString>(args));
}

// Tells a translated message from one that falls back to English, which the text returned by Text
// does not reveal. It is true for kUsage and false for kFaultSourceNotGiven, and it depends on the
// catalogue alone, not on the language in use.
bool HasChinese(Message message) {
  // The index is not checked. Each real message has its row, as asserted above, but kCount is no
  // message and would read past the end of the table.
  return kEntries[static_cast<std::size_t>(message)].chinese != nullptr;
}

// Picks the text for the current language, converts it to the narrow encoding and then puts the
// arguments in. The arguments are already narrow, so the conversion has to come first: run over
// the finished message, it would read them as UTF-8. With "put", "3" and "2", kTakesArguments
// gives "put takes 3 argument(s), not 2".
System::AnsiString Text(Message message, const std::vector<System::AnsiString>& args) {
  const Entry* entry = &kEntries[static_cast<std::size_t>(message)];
  // Chinese needs both the language and a translated text; everything else gets English, so utf8
  // is never null. For a Chinese user kNeedsValue comes out in Chinese and kFaultSourceNotGiven in
  // English.
  const char* utf8 = CurrentLanguage() == Language::kChinese && entry->chinese != nullptr
                         ? entry->chinese
                         : entry->english;
  // '%' and the digits never occur inside a multi-byte character of the narrow
  // encodings (GBK trail bytes start at 0x40; GB18030's four-byte digits follow
  // a lead byte), so a "%1" found in the narrow text is the placeholder.
  const std::string narrow = platform::AnsiFromUtf8(utf8).str();
  // Built apart from narrow, so that what an argument brings in is never searched for
  // placeholders. If the first argument is itself "%2", as a file name may be, the message shows
  // "%2" and not the second argument.
  std::string text;
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    // At the last byte there is no next one; the zero stands in for it and is no digit, so a '%'
    // that ends the text is copied like other bytes.
    const char next = i + 1 < narrow.size() ? narrow[i + 1] : '\0';
    // One digit only: "%10" would be the first argument followed by "0", so a message can take
    // nine arguments at most. A number beyond those passed leaves the placeholder in the text, so
    // kUnknownCommand with a single argument would end in "(did you mean %2?)". There is no escape
    // for '%': in "%%1" the first is copied and the second begins a placeholder.
    if (narrow[i] == '%' && next >= '1' && next <= '9' &&
        static_cast<std::size_t>(next - '1') < args.size()) {
      // Placeholders count from 1 and the vector from 0, hence the subtraction: '3' - '1' is index
      // 2. An argument may be used more than once or not at all, and an empty one leaves no trace.
      // That lets kNoKey end in "%1%2", where the second is a note that may be empty; kStoreNote
      // brings its own leading space in English for such a place.
      text += Shown(args[next - '1']);
      // Steps over the digit, and the loop's own increment then moves past it. Without this the
      // digit would be copied after the argument, giving "export1" for "%1".
      ++i;
    } else {
      // Copies single bytes, not characters. A multi-byte character still arrives whole, because
      // none of its bytes can be taken for the start of a placeholder and they are appended in
      // order.
      text += narrow[i];
    }
  }
  return System::AnsiString(std::move(text));
}

}  // namespace cli
