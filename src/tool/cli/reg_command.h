// `sbrep reg`: read and edit the suite's settings from a terminal.
#pragma once

#include <vector>

#include "sbrep/system.h"

namespace cli {

// `args` are the words after "reg". Returns the exit code: 0 done, 1 no such
// value (get), 2 a usage error.
int RunRegCommand(const std::vector<System::AnsiString>& args);

}  // namespace cli
