// The check of a prepared source's markup for the limits, a DOCTYPE and the
// faults of structure that a cut or garbled source mostly has. Internal to the
// input side.
#pragma once

#include <string_view>

#include "sbrep/system.h"

namespace platform {

// Throws Sysutils::EXmlError for a DOCTYPE, nesting deeper than
// kMaxElementDepth, a name longer than kMaxNameLength, and (as not
// well-formed, with line and column) an end tag that matches no start tag, an
// element left open, no or a second document element, `<` or `</` without a
// name, `<!` that opens neither a comment, CDATA nor DOCTYPE.
void CheckXmlMarkup(const System::AnsiString& path, std::string_view text);

}  // namespace platform
