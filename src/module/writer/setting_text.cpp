/*
 * Finds characters in setting values that XML cannot hold. The scan joins UTF-16 surrogate pairs,
 * and the throwing check turns its first hit into a failure naming setting and code point.
 */
#include "writer/setting_text.h"

#include <string>

#include "base/export_failure.h"
#include "platform/text/text.h"
#include "platform/xml/xml_characters.h"

namespace writer {
namespace {}  // namespace

std::optional<char32_t> FirstNonXmlCharacter(std::u16string_view value) {
  for (std::size_t i = 0; i < value.size(); ++i) {
    char32_t c = value[i];
    // A pair is a character above U+FFFF; a surrogate without its partner is
    // itself what XML cannot hold.
    if (platform::IsHighSurrogate(value[i]) && i + 1 < value.size() &&
        platform::IsLowSurrogate(value[i + 1])) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The ++i consumes the low half, which
      // would otherwise be tested alone and rejected.
      c = 0x10000 + ((c - 0xD800) << 10) + (value[++i] - 0xDC00);
    }
    if (!platform::IsXmlCharacter(c)) return c;
  }
  return std::nullopt;
}

void RequireXmlCharacters(const System::AnsiString& setting, std::u16string_view value) {
  const std::optional<char32_t> bad = FirstNonXmlCharacter(value);
  if (!bad) return;
  // Joined pairs are 0x10000 or above, so a result in this range is unpaired.
  const bool lone_surrogate = *bad >= 0xD800 && *bad <= 0xDFFF;
  throw base::ExportFailure(
      platform::AnsiFromUtf8("设置“") + setting +
          platform::AnsiFromUtf8("”含有XML文件不能容纳的字符 " + platform::CodePointName(*bad) +
                                 (lone_surrogate ? "（不成对的代理项）" : "")),
      base::kSettingNotXml, {setting, platform::AnsiFromUtf8(platform::CodePointName(*bad))});
}

}  // namespace writer
