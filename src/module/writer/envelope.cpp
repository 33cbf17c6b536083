// The declaration and the root element around the records. The pieces are the
// data interface's own: apostrophes, the blank before "?>" and the blank in the
// end tag are what readers of these files have always received.
#include "writer/envelope.h"

#include "platform/text/text.h"

namespace writer {
namespace {

constexpr const char* kXmlSchemaInstanceUri = "http://www.w3.org/2001/XMLSchema-instance";

// The base comes from a setting and goes into apostrophe-quoted attributes: a
// stray quote or ampersand must not break the document, and a tab or line break
// is written as a reference, since a parser turns a literal one into a blank.
std::string EscapeAttribute(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '\'':
        escaped += "&apos;";
        break;
      case '\t':
        escaped += "&#9;";
        break;
      case '\n':
        escaped += "&#10;";
        break;
      case '\r':
        escaped += "&#13;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

void AppendEnvelopeStart(std::string& document_text, std::u16string_view namespace_base) {
  const std::string base = EscapeAttribute(platform::Utf8FromWide(namespace_base));
  const std::string gssm_uri = base + "/2004/datainterface/gssm";
  const std::string user_uri = base + "/2004/datainterface/user";

  document_text += "<?xml version='1.0' encoding='UTF-8' ?>";
  document_text += "<月度财务报表 ";
  document_text += "xmlns:gssm='" + gssm_uri + "' ";
  document_text += "xmlns:user='" + user_uri + "' ";
  document_text += "xmlns='" + gssm_uri + "' ";
  document_text += std::string("xmlns:xsi='") + kXmlSchemaInstanceUri + "' ";
  document_text += "xsi:schemaLocation='" + gssm_uri + " gssm.xsd' ";
  document_text += "gssm:locID='t902'>";
}

void AppendEnvelopeEnd(std::string& document_text) { document_text += "</月度财务报表 >"; }

}  // namespace writer
