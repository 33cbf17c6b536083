// Text as the callers of the unattended C entry points hand it over: UTF-8
// natively (what a script or a Linux program has), the ANSI code page in the
// narrow functions on Windows (what the host's other entry points take).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

// `text` as narrow text, or nothing when it is not valid caller text (natively:
// not UTF-8; on Windows: bytes that the ANSI code page does not decode).
std::optional<AnsiString> AnsiFromCallerText(std::string_view text);

// Narrow text (a path, a reason) as caller text.
std::string CallerTextFromAnsi(std::string_view narrow);

}  // namespace platform
