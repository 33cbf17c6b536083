#include "writer/xml_text.h"

#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/text/text.h"

namespace writer {
namespace {

static_assert(kMaxXmlTextBytesPerUnit >= platform::kMaxUtf8BytesPerUnit);

// The units below 0x40 that are written as references: CR, "&", "<" and ">".
constexpr std::uint64_t kEscapedBelow40 =
    std::uint64_t{1} << u'\r' | std::uint64_t{1} << u'&' | std::uint64_t{1} << u'<' |
    std::uint64_t{1} << u'>';

// A unit that is a whole character of three UTF-8 bytes (Chinese text):
// from U+0800 up, not a surrogate.
bool IsThreeByteCharacter(char16_t c) { return c >= 0x800 && (c < 0xD800 || c >= 0xE000); }

}  // namespace

char* PutXmlText(char* to, std::u16string_view value) {
  // One pass that only stores: most values are numbers, ASCII characters that
  // are copied as they are, and most others Chinese characters, each three
  // bytes. The rest (two-byte characters, surrogates) is converted in runs;
  // a run never splits a surrogate pair, since neither half is a character
  // taken on its own here.
  const std::size_t size = value.size();
  for (std::size_t i = 0; i < size;) {
    const char16_t c = value[i];
    if (c < 0x80) {
      ++i;
      if (c >= 0x40 || ((kEscapedBelow40 >> c) & 1) == 0) {
        *to++ = static_cast<char>(c);
        continue;
      }
      const std::string_view entity = c == u'&'   ? std::string_view("&amp;")
                                      : c == u'<' ? std::string_view("&lt;")
                                      : c == u'>' ? std::string_view("&gt;")
                                                  : std::string_view("&#13;");
      std::memcpy(to, entity.data(), entity.size());
      to += entity.size();
      continue;
    }
    if (IsThreeByteCharacter(c)) {
      to[0] = static_cast<char>(0xE0 | (c >> 12));
      to[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      to[2] = static_cast<char>(0x80 | (c & 0x3F));
      to += 3;
      ++i;
      continue;
    }
    const std::size_t run_start = i;
    while (i < size && value[i] >= 0x80 && !IsThreeByteCharacter(value[i])) ++i;
    to = platform::PutUtf8FromWide(to, value.substr(run_start, i - run_start));
  }
  return to;
}

void AppendXmlText(std::string& out, std::u16string_view value) {
  // Room for the worst case first; `out` grows geometrically, and the slack
  // is given back at the end.
  const std::size_t at = out.size();
  out.resize(at + value.size() * kMaxXmlTextBytesPerUnit);
  char* const end = PutXmlText(out.data() + at, value);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace writer
