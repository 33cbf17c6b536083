// The string list's entries, its whole text and its file save. Comma text and
// name=value lookup live in string_list_comma_text.cpp.
#include <algorithm>
#include <string>

#include "platform/file_system/file_system.h"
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
  std::size_t size = 0;
  for (const auto& item : items_) size += item.str().size() + 2;
  std::string text;
  text.reserve(size);
  for (const auto& item : items_) {
    text += item.str();
    text += "\r\n";
  }
  return text;
}

void TStrings::SetText(const System::AnsiString& text) {
  items_.clear();
  const std::string_view all = text.view();
  // Two single-character searches (memchr underneath) rather than a search for
  // either character, which examines the text a byte at a time.
  std::size_t next_cr = all.find('\r');
  std::size_t next_lf = all.find('\n');
  std::size_t start = 0;
  while (next_cr != std::string_view::npos || next_lf != std::string_view::npos) {
    const std::size_t end = std::min(next_cr, next_lf);
    items_.emplace_back(all.substr(start, end - start));
    start = end + 1;
    if (end == next_cr && next_lf == end + 1) ++start;  // CR LF is one line break
    if (next_cr < start) next_cr = all.find('\r', start);
    if (next_lf < start) next_lf = all.find('\n', start);
  }
  if (start < all.size()) items_.emplace_back(all.substr(start));
}

void TStrings::SaveToFile(const System::AnsiString& path) const {
  platform::WriteFileAtomically(path, GetText().view());
}

}  // namespace Classes
