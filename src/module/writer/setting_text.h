// Values that come from the settings or the command line rather than from the
// source document, checked before they go into the output document.
#pragma once

#include <optional>
#include <string_view>

#include "sbrep/system.h"

namespace writer {

// The first code point of `value` (UTF-16) that an XML 1.0 document cannot hold
// in any form, not even as a character reference: C0 controls other than tab,
// line feed and carriage return, U+FFFE, U+FFFF, and a surrogate without its
// partner (returned as the lone surrogate). Nothing when every character fits.
std::optional<char32_t> FirstNonXmlCharacter(std::u16string_view value);

// Throws base::ExportFailure when `value` holds a character that XML cannot
// hold; the message names `setting` (narrow text, e.g. "纳税人名称") and the
// character as U+XXXX. A document with such a character is rejected by every
// parser, so the run must fail before anything is written.
void RequireXmlCharacters(const System::AnsiString& setting, std::u16string_view value);

}  // namespace writer
