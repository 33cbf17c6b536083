// Values from the source or the host going into DocumentText: UTF-8, escaped as
// XML character data so that the document stays well-formed whatever they hold
// and a reader gets back every character that went in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace writer {

// The most bytes one byte of a value becomes: "&#13;".
inline constexpr std::size_t kMaxXmlTextBytesPerByte = 5;

// Writes `value` (UTF-8) at `to` with "&", "<" and ">" written as "&amp;",
// "&lt;" and "&gt;", and a carriage return as "&#13;"; every other byte is
// copied as it is. Returns the end of what was written. `to` has room for
// kMaxXmlTextBytesPerByte bytes per byte of `value`.
// Quotes are left as they are: values only ever go into element content.
//
// A raw carriage return would not survive: the save splits lines at it, and
// every XML reader turns the CR LF it then writes (or a lone CR) into a line
// feed. The reference reaches a reader as the CR itself; a line feed stays a
// line feed, which the save writes as CR LF and a reader reads as LF again.
char* PutXmlText(char* to, std::string_view value);

// The same, appended to `out`.
void AppendXmlText(std::string& out, std::string_view value);

}  // namespace writer
