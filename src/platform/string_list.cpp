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
  std::size_t start = 0;
  while (start < all.size()) {
    const std::size_t end = all.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      items_.emplace_back(all.substr(start));
      break;
    }
    items_.emplace_back(all.substr(start, end - start));
    start = end + 1;
    if (all[end] == '\r' && start < all.size() && all[start] == '\n') ++start;
  }
}

void TStrings::SaveToFile(const System::AnsiString& path) const {
  platform::WriteFileAtomically(path, GetText().view());
}

}  // namespace Classes
