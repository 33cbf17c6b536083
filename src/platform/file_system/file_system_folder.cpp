// What both backends do alike with a folder that a user names.
#include "platform/file_system/file_system.h"
#include "platform/text/text.h"

namespace platform {

AnsiString ChosenFolder(const AnsiString& folder) {
  std::u16string wide = WideFromAnsi(folder.view());
  // A text the narrow code page does not round-trip is left as it is, so that
  // the steps after this refuse it rather than a look-alike.
  if (AnsiFromWide(wide) != folder) return AbsolutePath(folder);
  const bool windows = kPathDelimiter == '\\';
  const auto is_separator = [&](char16_t c) { return c == u'/' || (windows && c == u'\\'); };
  const auto is_drive_root = [&] { return windows && wide.size() == 3 && wide[1] == u':'; };
  const std::size_t before = wide.size();
  while (wide.size() > 1 && is_separator(wide.back()) && !is_drive_root()) wide.pop_back();
  return AbsolutePath(wide.size() == before ? folder : AnsiFromWide(wide));
}

}  // namespace platform
