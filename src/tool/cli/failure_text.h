// A failure of the module in the user's language, rendered from what it is
// (its code and arguments), never by translating the module's text: in
// Chinese the module's own text, byte for byte; in English the catalogue's
// words for the code, with the data's own words (element names, values) as
// they stand. A failure without a code keeps the module's text.
#pragma once

#include "entry/source_check.h"
#include "sbrep/system.h"

namespace cli {

System::AnsiString ReasonText(const entry::FaultKind& kind, const System::AnsiString& module_text);

}  // namespace cli
