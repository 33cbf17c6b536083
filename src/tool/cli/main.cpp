// sbrep: the statement export and the settings of the suite from a terminal.
#include <string>
#include <string_view>
#include <vector>

#include "cli/check_command.h"
#include "cli/console.h"
#include "cli/export_command.h"
#include "cli/messages.h"
#include "cli/reg_command.h"
#include "cli/show_command.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

int main(int argc, char** argv) {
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
  const std::string& command = args[0].str();
  const std::vector<System::AnsiString> rest(args.begin() + 1, args.end());
  if (command == "--help" || command == "-h" || command == "help") {
    cli::PrintOut(cli::Text(cli::Message::kUsage));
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
  const std::string_view nearest =
      cli::Nearest(command, {"export", "check", "show", "reg", "--help", "--version"});
  cli::PrintErr("sbrep: " +
                cli::Text(cli::Message::kUnknownCommand, {args[0], System::AnsiString(nearest)}));
  cli::PrintErr(cli::Text(cli::Message::kUsage));
  return 2;
}
