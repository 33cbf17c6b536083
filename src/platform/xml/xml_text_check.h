// The decoding of a source to UTF-8 and the check of its characters. Internal
// to the input side; each throws Sysutils::EXmlError "…不是格式正确的XML：
// 第L行第C列：<why>" at the first fault.
#pragma once

#include <string>
#include <string_view>

#include "sbrep/system.h"

namespace platform {

// UTF-16 (without its mark) in the given byte order to UTF-8; refuses an odd
// length and an unpaired surrogate.
std::string Utf16ToUtf8(const System::AnsiString& path, std::string_view bytes, bool big_endian);
// GB18030 (which holds GBK and GB2312) to UTF-8; `name` is the declared
// encoding, for the text of a refusal.
std::string Gb18030ToUtf8(const System::AnsiString& path, std::string_view bytes,
                          std::string_view name);
// Every character of `utf8` well encoded and one that XML allows, and no
// byte-order mark at its start.
void CheckXmlCharacters(const System::AnsiString& path, std::string_view utf8);

}  // namespace platform
