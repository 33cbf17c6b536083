// Paths in UTF-16 for the Windows build's wide entry points, whose run works
// on narrow paths in the ANSI code page. Windows only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sbrep/system.h"

namespace platform {

// `path` as a narrow path naming the same file or folder: the exact
// conversion, else (for an existing file or folder whose name the code page
// cannot hold) its short form; nothing when neither exists.
std::optional<System::AnsiString> AnsiPathFromWide(std::u16string_view path);

// The long form of an existing narrow `path` in UTF-16 (the names a short
// path stands for); `path` converted as it is when the system cannot say.
std::u16string LongPathFromAnsi(const System::AnsiString& path);

}  // namespace platform
