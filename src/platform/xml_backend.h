// What the XML backend (xml_document_expat.cpp, on both builds) provides to the
// loading code (xml_document_load.cpp): the parse of a text the input side has
// prepared. Internal to the platform layer.
#pragma once

#include <memory>
#include <string>

#include "platform/xml_document.h"

namespace platform {

// Parses `text` (UTF-8, checked by PrepareXmlSource) of the source `path`.
// Throws Sysutils::EXmlError with the parser's reason for what the input side
// could not see.
std::unique_ptr<XmlDocument> ParsePreparedXml(const AnsiString& path, const std::string& text);

}  // namespace platform
