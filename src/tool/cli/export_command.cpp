#include "cli/export_command.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/console.h"
#include "cli/failure_text.h"
#include "cli/messages.h"
#include "cli/module_link.h"
#include "cli/options.h"
#include "cli/source_input.h"
#include "host/host_settings.h"
#include "platform/file_system/file_system.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_common.h"
#include "platform/text/text.h"
#include "platform/user_interface/terminal.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

using platform::AnsiFromUtf8;
using platform::RegDataType;

constexpr std::string_view kPrefix = "sbrep export: ";

void Say(const AnsiString& line) { PrintErr(AnsiString(kPrefix) + line); }
void Warn(const AnsiString& warning) { Say(Text(Message::kWarning, {warning})); }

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

// A setting as it stands in the store: absent, an integer, or a text.
struct StoredValue {
  RegDataType kind = RegDataType::kNone;
  int integer = 0;
  AnsiString text;
};

// Read as the module's settings read it (below the running product's key,
// read-only), but keeping what the module's read drops: a value of the other
// kind, so that the user can be told what was found. What was read goes into
// `read` too, for the run.
// A store that cannot be read throws platform::ERegistryUnreadable, as the
// module's read does.
std::vector<StoredValue> ReadStored(const AnsiString& sub_key, const std::vector<AnsiString>& names,
                                    SettingsRead& kept) {
  const std::vector<platform::TRegistry::Value> read = ReadStoredSettings(sub_key, names);
  std::vector<StoredValue> values(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    kept[{sub_key.str(), names[i].str()}] = read[i];
    StoredValue& value = values[i];
    const platform::TRegistry::Value& stored = read[i];
    value.kind = stored.kind;
    if (value.kind == RegDataType::kInteger) {
      if (!stored.integer) value.kind = RegDataType::kNone;
      value.integer = stored.integer.value_or(0);
    }
    if (value.kind == RegDataType::kString || value.kind == RegDataType::kExpandString) {
      value.text = platform::AnsiFromWide(stored.text);
    }
  }
  return values;
}

AnsiString StoreNote() {
  const AnsiString store = platform::RegistryStorePath();
  return store.IsEmpty() ? AnsiString() : Text(Message::kStoreNote, {store});
}

AnsiString RegPutInteger(const AnsiString& name, int value) {
  return AnsiFromUtf8("sbrep reg put 系统参数 ") + name + " " + std::to_string(value) +
         " --integer";
}

bool IsBlank(const AnsiString& text) {
  for (char c : text.str()) {
    if (c != ' ' && c != '\t') return false;
  }
  return true;
}

// One value of the file name and where it came from, for the dry run: the
// origin's text is composed only when the dry run says it.
struct Resolved {
  AnsiString value;
  Message origin = Message::kFromNowhere;  // kFromOption, kFromStore, kFromClock, kFromDefault
  std::string_view option = {};            // the option, for kFromOption
};

AnsiString OriginText(const Resolved& resolved) {
  switch (resolved.origin) {
    case Message::kFromOption:
      return Text(Message::kFromOption, {AnsiString(resolved.option)});
    case Message::kFromStore:
      return Text(Message::kFromStore, {StoreNote()});
    default:
      return Text(resolved.origin);
  }
}

// What the export is about to use for the file name and the document, as the
// user gave it or the settings hold it; the warnings about it are said before
// anything is written.
struct Plan {
  std::optional<Resolved> name;
  std::optional<Resolved> code;
  Resolved year;
  Resolved month;
  Resolved namespace_base;
  int year_number = 0;
  int month_number = 0;
  bool month_invalid = false;  // a stored month no file name can mean
  SettingsRead read;           // the stored values read for all this
};

// The year or the month: the option's, else the store's, else the clock's.
// `stored`: the setting as the store holds it (read only without --period).
Resolved ResolvePeriodPart(const std::optional<std::pair<int, int>>& period, bool is_year,
                           const AnsiString& setting, const StoredValue& stored, int clock_value,
                           int& number, bool& invalid) {
  if (period) {
    number = is_year ? period->first : period->second;
    return {AnsiString(std::to_string(number)), Message::kFromOption, "--period"};
  }
  if (stored.kind == RegDataType::kInteger) {
    number = stored.integer;
    // No file name can mean month 13: the export fails (below) instead.
    if (!is_year && (number < 1 || number > 12)) invalid = true;
    return {AnsiString(std::to_string(number)), Message::kFromStore};
  }
  number = clock_value;
  if (stored.kind != RegDataType::kNone) {
    // The module reads only integers: a text is passed over for the clock.
    // The put that stores what was meant, where the text is a number.
    int meant = clock_value;
    try {
      meant = std::stoi(stored.text.str());
    } catch (const std::exception&) {
    }
    Warn(Text(Message::kStoredNotInteger,
              {setting, stored.text, StoreNote(), RegPutInteger(setting, meant)}));
  } else {
    Warn(Text(Message::kPeriodFromClock, {setting, AnsiString(std::to_string(clock_value)),
                                          StoreNote(), RegPutInteger(setting, clock_value)}));
  }
  return {AnsiString(std::to_string(number)), Message::kFromClock};
}

// `stored`: the setting as the store holds it (read only without the option).
std::optional<Resolved> ResolveText(const ParsedArguments& parsed, std::string_view option,
                                    const StoredValue& stored) {
  if (std::optional<AnsiString> given = parsed.Value(option)) {
    return Resolved{*given, Message::kFromOption, option};
  }
  if (stored.kind == RegDataType::kString || stored.kind == RegDataType::kExpandString) {
    return Resolved{stored.text, Message::kFromStore};
  }
  return std::nullopt;
}

Plan MakePlan(const ParsedArguments& parsed, const std::optional<std::pair<int, int>>& period) {
  const host::SettingNames& names = host::Settings();
  Plan plan;
  // The clock as the host's system arguments read it.
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  // Each sub-key's values in one read, and none that options give.
  std::vector<StoredValue> stored_period(2);
  if (!period) stored_period = ReadStored(names.system_key, {names.year, names.month}, plan.read);
  plan.year = ResolvePeriodPart(period, true, names.year, stored_period[0], local.tm_year + 1900,
                                plan.year_number, plan.month_invalid);
  plan.month = ResolvePeriodPart(period, false, names.month, stored_period[1], local.tm_mon + 1,
                                 plan.month_number, plan.month_invalid);
  std::vector<StoredValue> stored_card(2);
  if (!parsed.Has("--name") || !parsed.Has("--code")) {
    stored_card = ReadStored(names.tax_card_key, {names.holder_name, names.holder_code}, plan.read);
  }
  plan.name = ResolveText(parsed, "--name", stored_card[0]);
  plan.code = ResolveText(parsed, "--code", stored_card[1]);
  StoredValue stored_base;
  if (!parsed.Has("--namespace-base")) {
    stored_base = ReadStored(names.data_interface_key, {names.namespace_base}, plan.read).front();
  }
  if (std::optional<Resolved> base = ResolveText(parsed, "--namespace-base", stored_base)) {
    plan.namespace_base = *base;
  } else {
    host::OverriddenHostSettings none(host::RegistryHostSettings());
    plan.namespace_base = {platform::AnsiFromWide(host::ReadNamespaceBase(none)),
                           Message::kFromDefault};
  }
  return plan;
}

AnsiString FileName(const AnsiString& code, int year, int month) {
  return AnsiString("YDCWBB_") + code + "_" + std::to_string(year) + std::to_string(month) + ".XML";
}

// The report date's year and month, when it reads as YYYY-MM-...
std::optional<std::pair<int, int>> ReportMonth(const std::u16string& date) {
  return ParsePeriod(platform::Utf8FromWide(date).substr(0, 7));
}

void WarnAboutReportDates(const Plan& plan, const std::u16string& income_statement,
                          const std::u16string& balance_sheet) {
  const struct {
    const std::u16string& date;
    Message statement;
  } dates[] = {{income_statement, Message::kIncomeStatementName},
               {balance_sheet, Message::kBalanceSheetName}};
  for (const auto& [date, statement] : dates) {
    const std::optional<std::pair<int, int>> month = ReportMonth(date);
    if (!month || (month->first == plan.year_number && month->second == plan.month_number)) {
      continue;
    }
    char period[16];
    std::snprintf(period, sizeof period, "%04d-%02d", month->first, month->second);
    char used[32];
    std::snprintf(used, sizeof used, "%d-%02d", plan.year_number, plan.month_number);
    Warn(Text(Message::kPeriodNotReportMonth, {AnsiString(used), Text(statement),
                                               platform::AnsiFromWide(date), AnsiString(period)}));
    return;  // one warning says it; the other statement's date is mostly the same
  }
}

// The folder question answered by --out, or asked on the terminal. Like the
// dialog this stands in for, the answer is a full path.
std::optional<AnsiString> ChooseFolder(const std::optional<AnsiString>& out) {
  AnsiString folder;
  if (out) {
    folder = platform::ChosenFolder(*out);
  } else {
    PrintErr(Text(Message::kFolderQuestion));
    std::optional<AnsiString> answer = ReadLine();
    if (!answer || answer->IsEmpty()) return std::nullopt;
    folder = platform::ChosenFolder(*answer);
  }
  // A folder that is not there fails here, in the user's language, rather
  // than in the save with the system's English.
  if (std::optional<AnsiString> problem = FolderProblem(folder)) {
    throw Sysutils::Exception(*problem);
  }
  return folder;
}

int Failed(const AnsiString& reason) {
  Say(Text(Message::kExportNotMade));
  Say(reason);
  return 1;
}

}  // namespace

int RunExportCommand(const std::vector<AnsiString>& args) {
  const CommandSpec& command = *FindCommand("export");
  AnsiString error;
  std::optional<ParsedArguments> parsed = ParseArguments(command, args, error);
  if (parsed && parsed->help) {
    PrintOut(Text(Message::kExportUsage));
    return 0;
  }
  std::optional<std::pair<int, int>> period;
  if (parsed && parsed->Has("--period")) {
    period = ParsePeriod(parsed->Value("--period")->str());
    if (!period) {
      error = Text(Message::kPeriodFormat);
      parsed.reset();
    }
  }
  const bool dry_run = parsed && parsed->Has("--dry-run");
  if (parsed && !parsed->Has("--out") &&
      (!platform::StdinIsTerminal() || parsed->positionals[0].str() == "-")) {
    error = Text(Message::kOutNeeded);
    parsed.reset();
  }
  if (!parsed) {
    PrintErr(AnsiString(kPrefix) + error);
    PrintErr(Text(Message::kExportUsage));
    return 2;
  }

  // The store's reads before the run (the check of a store named on purpose,
  // every setting the plan needs) share one read of the store. While it lasts
  // no other process can write the store, so it is paused while standard input
  // is read, which takes as long as the sender likes, and ends before the run,
  // which may ask for the folder.
  std::optional<platform::RegistryReadsTogether> reads_together;
  reads_together.emplace();
  if (std::optional<AnsiString> store = parsed->Value("--registry")) {
    UseSettingsStore(*store);
    // A store named on purpose that is not there is a mistake, not a store
    // without settings (reg put creates one).
    const PathKind kind = KindOfPath(*store);
    if (!platform::RegistryStorePath().IsEmpty()) {
      if (kind != PathKind::kRegularFile) {
        return Failed(
            Text(kind == PathKind::kMissing ? Message::kStoreMissing : Message::kStoreNotFile,
                 {*store}));
      }
      // Every store has its root key; a file without one would only give
      // absent settings, and the export a file named for the clock.
      platform::TRegistry registry;
      if (!registry.OpenKeyReadOnly(AnsiString())) {
        return Failed(Text(Message::kStoreUnreadable, {*store}));
      }
    }
  }

  if (parsed->positionals[0].str() == "-") reads_together.reset();
  std::optional<SourceInput> input;
  try {
    input.emplace(parsed->positionals[0]);
  } catch (const Sysutils::Exception& failure) {
    return Failed(failure.Message());
  }
  if (!reads_together) reads_together.emplace();
  if (std::optional<AnsiString> problem = SourceProblem(input->Path())) {
    return Failed(input->Named(*problem));
  }

  Plan plan;
  try {
    plan = MakePlan(*parsed, period);
  } catch (const platform::ERegistryUnreadable& failure) {
    return Failed(ReasonText(failure));  // no warnings of absent settings, no file
  }
  reads_together.reset();
  if (plan.code && IsBlank(plan.code->value)) {
    Warn(Text(Message::kBlankCode,
              {plan.code->value, FileName(plan.code->value, plan.year_number, plan.month_number)}));
  }
  if (plan.month_invalid) {
    const std::time_t now = std::time(nullptr);
    return Failed(Text(Message::kStoredMonthInvalid,
                       {host::Settings().month, plan.month.value, StoreNote(),
                        RegPutInteger(host::Settings().month, std::localtime(&now)->tm_mon + 1)}));
  }

  const host::SettingNames& names = host::Settings();
  ExportRun run;
  run.source_path = input->Path();
  run.taxpayer_name = parsed->Value("--name");
  run.taxpayer_code = parsed->Value("--code");
  run.namespace_base = parsed->Value("--namespace-base");
  run.period = period;
  run.settings_read = &plan.read;
  run.choose_folder = [&] { return ChooseFolder(parsed->Value("--out")); };
  run.report_dates = [&](const std::u16string& income, const std::u16string& balance) {
    WarnAboutReportDates(plan, income, balance);
  };
  run.dry_run = dry_run;
  run.no_clobber = parsed->Has("--no-clobber");
  // The run's failure itself, not only its text, so that it can be said in the
  // user's language.
  AnsiString reason;
  ExportOutcome outcome;
  try {
    outcome = RunModuleExport(run);
    if (outcome.status == ExportOutcome::Status::kFailed) {
      reason = ReasonText(outcome.failure, outcome.module_text);
    }
    if (outcome.status == ExportOutcome::Status::kExists) {
      outcome.status = ExportOutcome::Status::kFailed;
      reason = Text(Message::kExportExists, {outcome.path});
    }
  } catch (const Sysutils::Exception& failure) {
    reason = ReasonText(failure);
  } catch (const std::bad_alloc&) {
    reason = Text(Message::kOutOfMemory);
  } catch (const std::exception& failure) {
    reason = AnsiString(failure.what());
  }
  if (outcome.status == ExportOutcome::Status::kWritten) {
    PrintOut(Text(Message::kExportWritten, {outcome.path}));
    return 0;
  }
  if (outcome.status == ExportOutcome::Status::kWouldWrite) {
    PrintOut(Text(Message::kDryRunWould, {outcome.path}));
    const auto setting = [](const AnsiString& label, const std::optional<Resolved>& value) {
      PrintOut(Text(Message::kDryRunSetting,
                    {label, value ? value->value : AnsiString(),
                     value ? OriginText(*value) : Text(Message::kFromNowhere)}));
    };
    setting(names.holder_name, plan.name);
    setting(names.holder_code, plan.code);
    setting(names.year, plan.year);
    setting(names.month, plan.month);
    setting(names.namespace_base, plan.namespace_base);
    PrintOut(Text(Message::kDryRunNothingWritten));
    return 0;
  }
  if (outcome.status == ExportOutcome::Status::kCancelled) {
    return Failed(Text(Message::kExportCancelled));
  }
  Failed(input->Named(reason));
  if (!plan.code) Say(Text(Message::kNoCode, {StoreNote()}));
  return 1;
}

}  // namespace cli
