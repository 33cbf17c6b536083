#include "writer/xml_text.h"

#include <cstdint>
#include <cstring>
#include <string_view>

namespace writer {
namespace {

// The bytes below 0x40 that are written as references: CR, "&", "<" and ">".
// Every byte of a multi-byte UTF-8 sequence is 0x80 or above, so a value is
// escaped byte by byte without decoding it.
constexpr std::uint64_t kEscapedBelow40 =
    std::uint64_t{1} << '\r' | std::uint64_t{1} << '&' | std::uint64_t{1} << '<' |
    std::uint64_t{1} << '>';

}  // namespace

char* PutXmlText(char* to, std::string_view value) {
  for (const char byte : value) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x40 || ((kEscapedBelow40 >> c) & 1) == 0) {
      *to++ = byte;
      continue;
    }
    const std::string_view entity = c == '&'   ? std::string_view("&amp;")
                                    : c == '<' ? std::string_view("&lt;")
                                    : c == '>' ? std::string_view("&gt;")
                                               : std::string_view("&#13;");
    std::memcpy(to, entity.data(), entity.size());
    to += entity.size();
  }
  return to;
}

void AppendXmlText(std::string& out, std::string_view value) {
  // Room for the worst case first; `out` grows geometrically, and the slack
  // is given back at the end.
  const std::size_t at = out.size();
  out.resize(at + value.size() * kMaxXmlTextBytesPerByte);
  char* const end = PutXmlText(out.data() + at, value);
  out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace writer
