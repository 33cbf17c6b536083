// The XML declaration at the start of a source, read strictly so that both
// parsers see only a declaration they both accept. Internal to the input side.
#pragma once

#include <cstddef>
#include <string_view>

#include "sbrep/system.h"

namespace platform {

struct XmlDeclaration {
  bool present = false;
  std::size_t encoding_begin = 0;  // the pseudo-attribute, from its name to its closing quote
  std::size_t encoding_end = 0;
  std::string_view encoding;  // the declared name; empty when none is declared
};

// The declaration at the start of the ASCII-compatible `text`, if there is one:
// `<?xml` version="1.0" [encoding="EncName"] [standalone="yes|no"] `?>`.
// Throws Sysutils::EXmlError ("…不是格式正确的XML：第1行第1列：XML声明不正确")
// for one that is not of that form. `text` must outlive the result.
XmlDeclaration ReadXmlDeclaration(const System::AnsiString& path, std::string_view text);

}  // namespace platform
