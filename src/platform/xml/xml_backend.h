// What the XML backend (xml_document_expat.cpp, on both builds) provides to the
// loading code (xml_document_load.cpp): the parse of a text the input side has
// prepared. Internal to the platform layer.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "platform/xml/xml_document.h"

namespace platform {

// Parses `text` (UTF-8 from DecodeXmlSource) of the source `path`, keeping
// what `outline` names.
//
// With `checked`, CheckXmlText has accepted the text: a fault is the parser's
// and is thrown as Sysutils::EXmlError with its reason.
//
// Without, the text has not been checked, and the parse stands in for the
// check where it can (ParserCannotCheck is false for the text): it returns
// the document when the text passes both, and null when it does not. Then
// `failure` holds the parser's error when the parser refused the text, which
// is what a checked parse would throw once CheckXmlText has accepted it; it
// stays empty when the parse stopped at something only CheckXmlText judges,
// and the text must be checked and parsed checked. A backend that cannot stand
// in for the check returns null at once.
std::unique_ptr<XmlDocument> ParseXml(const AnsiString& path, std::string_view text,
                                      const XmlOutline& outline, bool checked,
                                      std::exception_ptr& failure);

}  // namespace platform
