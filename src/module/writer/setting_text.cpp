#include "writer/setting_text.h"

#include <cstdio>
#include <string>

#include "base/export_failure.h"
#include "platform/text.h"

namespace writer {
namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

std::string CodePointText(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return text;
}

}  // namespace

std::optional<char32_t> FirstNonXmlCharacter(std::u16string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t c = value[i];
    if (c < 0x20) {
      if (c != u'\t' && c != u'\n' && c != u'\r') return c;
    } else if (c == 0xFFFE || c == 0xFFFF) {
      return c;
    } else if (IsHighSurrogate(c)) {
      if (i + 1 == value.size() || !IsLowSurrogate(value[i + 1])) return c;
      ++i;  // a pair: a character above U+FFFF, all of which XML allows
    } else if (IsLowSurrogate(c)) {
      return c;
    }
  }
  return std::nullopt;
}

void RequireXmlCharacters(const System::AnsiString& setting, std::u16string_view value) {
  const std::optional<char32_t> bad = FirstNonXmlCharacter(value);
  if (!bad) return;
  const bool lone_surrogate = *bad >= 0xD800 && *bad <= 0xDFFF;
  throw base::ExportFailure(platform::AnsiFromUtf8("设置“") + setting +
                            platform::AnsiFromUtf8("”含有XML文件不能容纳的字符 " +
                                                   CodePointText(*bad) +
                                                   (lone_surrogate ? "（不成对的代理项）" : "")));
}

}  // namespace writer
