// The user's language natively: the locale variables in the order in which
// they decide the language of messages.
#include <cstdlib>
#include <string_view>

#include "cli/messages.h"

namespace cli {

Language LocaleLanguage() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') continue;
    return std::string_view(value).substr(0, 2) == "zh" ? Language::kChinese : Language::kEnglish;
  }
  return Language::kEnglish;
}

}  // namespace cli
