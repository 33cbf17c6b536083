// Natively callers speak UTF-8; narrow text is GB18030, which holds every
// character, so only malformed UTF-8 is refused.
#include "platform/text/caller_text.h"
#include "platform/text/text.h"

namespace platform {

std::optional<AnsiString> AnsiFromCallerText(std::string_view text) {
  return AnsiFromUtf8Exactly(text);
}

std::string CallerTextFromAnsi(std::string_view narrow) { return Utf8FromAnsi(narrow); }

}  // namespace platform
