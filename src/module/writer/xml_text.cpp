#include "writer/xml_text.h"

#include <cstring>

#include "platform/text/text.h"

namespace writer {
namespace {

// The most bytes one UTF-16 unit can become: "&#13;".
constexpr std::size_t kMaxBytesPerUnit = 5;
static_assert(kMaxBytesPerUnit >= platform::kMaxUtf8BytesPerUnit);

template <std::size_t N>
char* Put(char* to, const char (&entity)[N]) {
  std::memcpy(to, entity, N - 1);
  return to + (N - 1);
}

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
    switch (c) {
      case u'&':
        to = Put(to, "&amp;");
        break;
      case u'<':
        to = Put(to, "&lt;");
        break;
      case u'>':
        to = Put(to, "&gt;");
        break;
      case u'\r':
        to = Put(to, "&#13;");
        break;
      default:
        *to++ = static_cast<char>(c);
    }
    ++i;
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
}

}  // namespace writer
