// sbrep: the statement export and the settings of the suite from a terminal.
#include <string>
#include <string_view>
#include <vector>

#include "cli/check_command.h"
#include "cli/console.h"
#include "cli/export_command.h"
#include "cli/messages.h"
#include "cli/options.h"
#include "cli/reg_command.h"
#include "cli/show_command.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace {

// Returns the exit status instead of leaving the process itself, so each path, early error or
// command, passes through the one call in main that finishes the output.
int Run(int argc, char** argv) {
  std::vector<System::AnsiString> args;
  try {
    args = cli::NarrowArguments(argc, argv);
  } catch (const Sysutils::Exception& error) {
    cli::PrintErr(platform::AnsiFromUtf8("sbrep: ") + error.Message());
    return 2;
  }
  if (args.empty()) {
    cli::PrintErr(cli::Text(cli::Message::kUsage));
    return 2;
  }
  std::string command = args[0].str();
  std::vector<System::AnsiString> rest(args.begin() + 1, args.end());
  if (command == "help" && !rest.empty()) {
    // "sbrep help CMD" is "sbrep CMD --help".
    command = rest[0].str();
    // The command has to be taken from rest[0] before this line overwrites rest. Words after it
    // are dropped: "help export x" runs as "export --help", and "help help" falls into the usage
    // branch below.
    rest = {System::AnsiString("--help")};
  }
  if (command == "--help" || command == "-h" || command == "help") {
    cli::PrintOut(cli::Text(cli::Message::kUsage));
    return 0;
  }
  if (command == "--version") {
    cli::PrintOut(cli::Text(cli::Message::kVersion, {System::AnsiString(SBREP_VERSION)}));
    return 0;
  }
  if (command == "export") return cli::RunExportCommand(rest);
  if (command == "reg") return cli::RunRegCommand(rest);
  if (command == "check") return cli::RunCheckCommand(rest);
  if (command == "show") return cli::RunShowCommand(rest);
  std::vector<std::string_view> known;
  // The loop's own command hides the word typed by the user only within this statement; the call
  // below gets the outer one again.
  for (const cli::CommandSpec& command : cli::Commands()) known.push_back(command.name);
  known.insert(known.end(), {"help", "--help", "--version"});
  cli::PrintErr("sbrep: " + cli::UnknownWord(cli::Message::kUnknownCommand,
                                             cli::Message::kUnknownCommandNoHint, command, known));
  cli::PrintErr(cli::Text(cli::Message::kUsage));
  return 2;
}

}  // namespace

// The process exits with what FinishOutput returns, not directly with Run's status.
int main(int argc, char** argv) { return cli::FinishOutput(Run(argc, argv)); }
