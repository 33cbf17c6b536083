// Loading, alike for both backends: the input side prepares the text, the
// backend parses it.
#include "platform/xml_backend.h"
#include "platform/xml_document.h"
#include "platform/xml_source.h"

namespace platform {

std::unique_ptr<XmlDocument> XmlDocument::Load(const AnsiString& path) {
  return ParsePreparedXml(path, ReadXmlSource(path));
}

std::unique_ptr<XmlDocument> XmlDocument::LoadBytes(const AnsiString& name,
                                                    std::string_view bytes) {
  return ParsePreparedXml(name, PrepareXmlSource(name, bytes));
}

}  // namespace platform
