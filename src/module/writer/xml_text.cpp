#include "writer/xml_text.h"

#include "platform/text/text.h"

namespace writer {

void AppendXmlText(std::string& out, std::u16string_view value) {
  // The escaped characters are never part of a surrogate pair, so the value can be
  // cut at them; the runs between them are converted straight onto `out`, which
  // grows geometrically (an exact reserve per value would copy the whole
  // document every time).
  std::size_t run_start = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    const char* entity = c == u'&'    ? "&amp;"
                         : c == u'<'  ? "&lt;"
                         : c == u'>'  ? "&gt;"
                         : c == u'\r' ? "&#13;"
                                      : nullptr;
    if (!entity) continue;
    platform::AppendUtf8FromWide(out, value.substr(run_start, i - run_start));
    out += entity;
    run_start = i + 1;
  }
  platform::AppendUtf8FromWide(out, value.substr(run_start));
}

}  // namespace writer
