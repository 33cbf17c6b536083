// The declaration and the root element around the records. The pieces are the
// data interface's own: apostrophes, the blank before "?>" and the blank in the
// end tag are what readers of these files have always received.
#include "writer/envelope.h"

#include <initializer_list>
#include <string_view>

#include "platform/text/text.h"

namespace writer {
namespace {

constexpr std::string_view kXmlSchemaInstanceUri = "http://www.w3.org/2001/XMLSchema-instance";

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
  // The gssm URI stands three times and the user URI once: the base is escaped
  // once, and every piece goes straight into the document.
  const std::string base = EscapeAttribute(platform::Utf8FromWide(namespace_base));
  constexpr std::string_view kGssmPath = "/2004/datainterface/gssm";
  constexpr std::string_view kUserPath = "/2004/datainterface/user";
  const auto append = [&](std::initializer_list<std::string_view> pieces) {
    for (const std::string_view piece : pieces) document_text += piece;
  };
  append({"<?xml version='1.0' encoding='UTF-8' ?>", "<月度财务报表 "});
  append({"xmlns:gssm='", base, kGssmPath, "' "});
  append({"xmlns:user='", base, kUserPath, "' "});
  append({"xmlns='", base, kGssmPath, "' "});
  append({"xmlns:xsi='", kXmlSchemaInstanceUri, "' "});
  append({"xsi:schemaLocation='", base, kGssmPath, " gssm.xsd' "});
  append({"gssm:locID='t902'>"});
}

void AppendEnvelopeEnd(std::string& document_text) { document_text += "</月度财务报表 >"; }

}  // namespace writer
