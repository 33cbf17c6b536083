#include "writer/xml_text.h"

#include "platform/text/text.h"

namespace writer {

void AppendXmlText(std::string& out, std::u16string_view value) {
  // One pass: most values are numbers, ASCII characters that are stored as
  // they are; a run of other characters is converted straight onto `out`
  // (the escaped characters are never part of a surrogate pair, so a run
  // never splits one). `out` grows geometrically: an exact reserve per value
  // would copy the whole document every time.
  const std::size_t size = value.size();
  std::size_t i = 0;
  while (i < size) {
    const char16_t c = value[i];
    if (c >= 0x80) {
      const std::size_t run_start = i;
      while (i < size && value[i] >= 0x80) ++i;
      platform::AppendUtf8FromWide(out, value.substr(run_start, i - run_start));
      continue;
    }
    switch (c) {
      case u'&':
        out += "&amp;";
        break;
      case u'<':
        out += "&lt;";
        break;
      case u'>':
        out += "&gt;";
        break;
      case u'\r':
        out += "&#13;";
        break;
      default:
        out.push_back(static_cast<char>(c));
    }
    ++i;
  }
}

}  // namespace writer
