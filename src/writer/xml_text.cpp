#include "writer/xml_text.h"

#include "platform/text.h"

namespace writer {

void AppendXmlText(std::string& out, std::u16string_view value) {
  // In UTF-8 the bytes of "&", "<" and ">" never occur inside a multi-byte
  // sequence, so escaping after the conversion is safe byte by byte. The runs
  // between them are appended whole; `out` grows geometrically (an exact
  // reserve per value would copy the whole document every time).
  const std::string utf8 = platform::Utf8FromWide(value);
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const char* entity = c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : nullptr;
    if (!entity) continue;
    out.append(utf8, run_start, i - run_start);
    out += entity;
    run_start = i + 1;
  }
  out.append(utf8, run_start, std::string::npos);
}

std::string XmlText(std::u16string_view value) {
  std::string text;
  AppendXmlText(text, value);
  return text;
}

}  // namespace writer
