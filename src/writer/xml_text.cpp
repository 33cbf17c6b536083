#include "writer/xml_text.h"

#include "platform/text.h"

namespace writer {

void AppendXmlText(std::string& out, std::u16string_view value) {
  // In UTF-8 the bytes of "&", "<" and ">" never occur inside a multi-byte
  // sequence, so escaping after the conversion is safe byte by byte.
  const std::string utf8 = platform::Utf8FromWide(value);
  out.reserve(out.size() + utf8.size());
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        out += c;
    }
  }
}

std::string XmlText(std::u16string_view value) {
  std::string text;
  AppendXmlText(text, value);
  return text;
}

}  // namespace writer
