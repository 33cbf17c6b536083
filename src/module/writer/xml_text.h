// Values from the source or the host going into DocumentText: UTF-8, escaped as
// XML character data so that the document stays well-formed whatever they hold.
#pragma once

#include <string>
#include <string_view>

namespace writer {

// Appends `value` to `out` converted from UTF-16 to UTF-8, with "&", "<" and ">"
// written as "&amp;", "&lt;" and "&gt;". Quotes are left as they are: values only
// ever go into element content.
void AppendXmlText(std::string& out, std::u16string_view value);

}  // namespace writer
