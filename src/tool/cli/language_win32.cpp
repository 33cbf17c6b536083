// The user's language on Windows: the language of the user interface.
#include <windows.h>

#include "cli/messages.h"

namespace cli {

Language LocaleLanguage() {
  return PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_CHINESE ? Language::kChinese
                                                                   : Language::kEnglish;
}

}  // namespace cli
