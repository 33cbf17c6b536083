// Values from the source or the host going into DocumentText: UTF-8, escaped as
// XML character data so that the document stays well-formed whatever they hold
// and a reader gets back every character that went in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace writer {

// The most bytes one UTF-16 unit of a value becomes: "&#13;".
inline constexpr std::size_t kMaxXmlTextBytesPerUnit = 5;

// Writes `value` at `to` converted from UTF-16 to UTF-8, with "&", "<" and ">"
// written as "&amp;", "&lt;" and "&gt;", and a carriage return as "&#13;";
// returns the end of what was written. `to` has room for
// kMaxXmlTextBytesPerUnit bytes per unit of `value`.
// Quotes are left as they are: values only ever go into element content.
//
// A raw carriage return would not survive: the save splits lines at it, and
// every XML reader turns the CR LF it then writes (or a lone CR) into a line
// feed. The reference reaches a reader as the CR itself; a line feed stays a
// line feed, which the save writes as CR LF and a reader reads as LF again.
char* PutXmlText(char* to, std::u16string_view value);

// The same, appended to `out`.
void AppendXmlText(std::string& out, std::u16string_view value);

}  // namespace writer
