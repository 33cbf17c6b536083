// Loading, alike for both backends: the input side decodes the text, the
// backend parses it. The checks of the text (CheckXmlText) are another pass
// over it, and most of what they refuse the parser refuses too: the text is
// parsed first, and checked only when the parse does not accept it, so that a
// well-formed source is read in one pass and a faulty one is refused with the
// same text either way.
#include <exception>

#include "platform/xml/xml_backend.h"
#include "platform/xml/xml_document.h"
#include "platform/xml/xml_source.h"

namespace platform {
namespace {

// `text` outlives the parse: the parser and the tree builder look into it.
std::unique_ptr<XmlDocument> ParseDecoded(const AnsiString& path, const SourceBytes& text,
                                          const XmlOutline& outline) {
  if (!ParserCannotCheck(text)) {
    std::exception_ptr failure;
    if (auto document = ParseXml(path, text, outline, false, failure)) return document;
    if (failure) {
      CheckXmlText(path, text);
      std::rethrow_exception(failure);
    }
  }
  CheckXmlText(path, text);
  std::exception_ptr unused;
  return ParseXml(path, text, outline, true, unused);
}

}  // namespace

std::unique_ptr<XmlDocument> XmlDocument::Load(const AnsiString& path,
                                               const XmlSourceLimit& limit) {
  return Load(path, XmlOutline{}, limit);
}

std::unique_ptr<XmlDocument> XmlDocument::Load(const AnsiString& path, const XmlOutline& outline,
                                               const XmlSourceLimit& limit) {
  return ParseDecoded(path, ReadAndDecodeXmlSource(path, limit), outline);
}

std::unique_ptr<XmlDocument> XmlDocument::Load(SourceFile& file, const XmlOutline& outline,
                                               const XmlSourceLimit& limit) {
  return ParseDecoded(file.path(), ReadAndDecodeXmlSource(file, limit), outline);
}

std::unique_ptr<XmlDocument> XmlDocument::LoadBytes(const AnsiString& name, std::string_view bytes,
                                                    const XmlSourceLimit& limit) {
  return ParseDecoded(name, DecodeXmlSource(name, SourceBytes(std::string(bytes)), limit), XmlOutline{});
}

}  // namespace platform
