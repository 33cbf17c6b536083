// `sbrep export`: the statement export run from a terminal.
#pragma once

#include <vector>

#include "sbrep/system.h"

namespace cli {

// `args` are the words after "export". Returns the exit code: 0 written, 1 the
// export failed or was cancelled, 2 a usage error.
int RunExportCommand(const std::vector<System::AnsiString>& args);

}  // namespace cli
