#include "writer/xml_text.h"

#include <cstring>
#include <string_view>

#include "platform/text/text.h"

namespace writer {
namespace {

// The most bytes one UTF-16 unit can become: "&#13;".
constexpr std::size_t kMaxBytesPerUnit = 5;
static_assert(kMaxBytesPerUnit >= platform::kMaxUtf8BytesPerUnit);

}  // namespace

void AppendXmlText(std::string& out, std::u16string_view value) {
  // Room for the worst case first, then one pass that only stores: most
  // values are numbers, ASCII characters that are copied as they are; a run
  // of other characters is converted as a whole (the escaped characters are
  // never part of a surrogate pair, so a run never splits one). `out` grows
  // geometrically, and the slack is given back at the end.
  const std::size_t at = out.size();
  out.resize(at + value.size() * kMaxBytesPerUnit);
  char* to = out.data() + at;
  const std::size_t size = value.size();
  for (std::size_t i = 0; i < size;) {
    const char16_t c = value[i];
    if (c >= 0x80) {
      const std::size_t run_start = i;
      while (i < size && value[i] >= 0x80) ++i;
      to = platform::PutUtf8FromWide(to, value.substr(run_start, i - run_start));
      continue;
    }
    const std::string_view entity = c == u'&'    ? "&amp;"
                                    : c == u'<'  ? "&lt;"
                                    : c == u'>'  ? "&gt;"
                                    : c == u'\r' ? "&#13;"
                                                 : std::string_view();
    if (entity.empty()) {
      *to++ = static_cast<char>(c);
    } else {
      std::memcpy(to, entity.data(), entity.size());
      to += entity.size();
    }
    ++i;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace writer
