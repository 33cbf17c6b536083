// A failure of the module in the user's language, rendered from what it is
// (its code and arguments), never by translating the module's text. The
// module's own failures (base::ExportFailure) are Chinese without a word of
// another language: in Chinese their text stands byte for byte, in English the
// catalogue says the same with the data's own words (element names, values) as
// they stand. The platform's failures may carry the system's reason, which the
// module gives in English: those are rendered from the catalogue in both
// languages, the system's reason in the user's language (SystemReason). A
// failure without a known code keeps the module's text.
#pragma once

#include "entry/source_check.h"
#include "sbrep/system.h"
#include "sbrep/sysutils.h"

namespace cli {

System::AnsiString ReasonText(const entry::FaultKind& kind, const System::AnsiString& module_text);
System::AnsiString ReasonText(const Sysutils::Exception& failure);

}  // namespace cli
