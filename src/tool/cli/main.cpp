// sbrep: the statement export and the settings of the suite from a terminal.
#include <string>
#include <vector>

#include "cli/check_command.h"
#include "cli/console.h"
#include "cli/export_command.h"
#include "cli/reg_command.h"
#include "cli/show_command.h"
#include "platform/text.h"

int main(int argc, char** argv) {
  const std::vector<System::AnsiString> args = cli::NarrowArguments(argc, argv);
  if (args.empty()) {
    cli::PrintErr(cli::UsageText());
    return 2;
  }
  const std::string& command = args[0].str();
  const std::vector<System::AnsiString> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    cli::PrintOut(cli::UsageText());
    return 0;
  }
  if (command == "--version") {
    cli::PrintOut("sbrep " SBREP_VERSION);
    return 0;
  }
  if (command == "export") return cli::RunExportCommand(rest);
  if (command == "reg") return cli::RunRegCommand(rest);
  if (command == "check") return cli::RunCheckCommand(rest);
  if (command == "show") return cli::RunShowCommand(rest);
  cli::PrintErr(platform::AnsiFromUtf8("sbrep: unknown command ") + args[0]);
  cli::PrintErr(cli::UsageText());
  return 2;
}
