// The key paths TRegistry::OpenKey takes, split once for both backends.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "sbrep/system.h"

namespace platform {

// The levels of `key` below the hive: one leading backslash is dropped, a run of
// backslashes inside or at the end separates like one. Nothing when the path is
// invalid: it still starts with a backslash, or a level is longer than 255
// characters. The empty path has no levels (the hive itself). Split in UTF-16:
// in the narrow code page a backslash byte may be the second byte of a Chinese
// character.
std::optional<std::vector<std::u16string>> KeyPathLevels(const System::AnsiString& key);

}  // namespace platform
