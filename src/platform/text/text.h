// Conversions between the three kinds of text the module handles.
//
// Narrow (System::AnsiString): the ANSI code page on Windows, GB18030 natively.
// Wide (std::u16string): UTF-16, the XML document model's names and texts.
// UTF-8 (std::string): the text the model holds (XmlNode::ChildTextUtf8), the
// readers' values and the output document.
// A character that the target cannot hold, or a malformed input sequence, becomes
// U+FFFD in wide and UTF-8 text and '?' in narrow text; conversions never throw.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

std::u16string WideFromAnsi(std::string_view narrow);
AnsiString AnsiFromWide(std::u16string_view wide);

std::string Utf8FromWide(std::u16string_view wide);
std::u16string WideFromUtf8(std::string_view utf8);
// The same, appended to `out`: for texts built from many values.
void AppendUtf8FromWide(std::string& out, std::u16string_view wide);
void AppendWideFromUtf8(std::u16string& out, std::string_view utf8);
// The same as AppendUtf8FromWide, written at `to`, which has room for
// kMaxUtf8BytesPerUnit bytes per unit of `wide` (a pair makes four bytes of two
// units); returns the end of what was written.
inline constexpr std::size_t kMaxUtf8BytesPerUnit = 3;
char* PutUtf8FromWide(char* to, std::u16string_view wide);

// Narrow <-> UTF-8, e.g. a fixed text of the module (held as UTF-8 in the source)
// to the narrow text a caller receives, or a narrow message to a UTF-8 terminal.
AnsiString AnsiFromUtf8(std::string_view utf8);
std::string Utf8FromAnsi(std::string_view narrow);

// The same conversions for text from outside the module (the command line, a
// terminal) that must arrive exactly as it was given: nothing when `utf8` is not
// valid UTF-8, `wide` holds a lone surrogate, or narrow text cannot hold one of
// their characters, where the conversions above would put a replacement in.
std::optional<AnsiString> AnsiFromUtf8Exactly(std::string_view utf8);
std::optional<AnsiString> AnsiFromWideExactly(std::u16string_view wide);

// Appends the UTF-8 form of `code_point` (at most U+10FFFF, not a surrogate).
void AppendUtf8(std::string& out, char32_t code_point);

// The halves of a UTF-16 surrogate pair.
inline bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
inline bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// True when `a` and `b` are the same but for the letter case of ASCII letters
// (encoding names, the names of a string list's entries).
bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace platform
