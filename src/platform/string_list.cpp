// The string list's entries, its whole text and its file save. Comma text and
// name=value lookup live in string_list_comma_text.cpp.
#include <string>

#include "platform/file_system.h"
#include "sbrep/classes.h"

namespace Classes {

int TStrings::Add(const System::AnsiString& item) {
  items_.push_back(item);
  return Count() - 1;
}

void TStrings::Delete(int index) {
  if (index >= 0 && index < Count()) items_.erase(items_.begin() + index);
}

void TStrings::Clear() { items_.clear(); }

System::AnsiString TStrings::GetText() const {
  std::string text;
  for (const auto& item : items_) {
    text += item.str();
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(const System::AnsiString& text) {
  items_.clear();
  const std::string_view all = text.view();
  // A plain scan: find_first_of with a set of two runs a search per byte.
  std::size_t start = 0;
  for (std::size_t i = 0; i < all.size(); ++i) {
    const char c = all[i];
    if (c != '\r' && c != '\n') continue;
    items_.emplace_back(all.substr(start, i - start));
    if (c == '\r' && i + 1 < all.size() && all[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < all.size()) items_.emplace_back(all.substr(start));
}

void TStrings::SaveToFile(const System::AnsiString& path) const {
  platform::WriteFileAtomically(path, GetText().view());
}

}  // namespace Classes
