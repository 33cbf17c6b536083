// The string list's comma text and name=value look-up, as the host platform's
// string list writes and reads them (saved form positions depend on both).
//
// Working on bytes is safe in the narrow code pages the module runs in: the
// bytes that matter here (NUL to blank, '"', ',' and '=') are never the second
// byte of a Chinese character in code page 936 or GB18030.
#include <string>
#include <string_view>

#include "platform/text/text.h"
#include "sbrep/classes.h"

namespace Classes {
namespace {

constexpr char kQuote = '"';
constexpr char kDelimiter = ',';

// NUL to blank: ends an unquoted entry and is skipped between entries.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool NeedsQuotes(std::string_view entry) {
  for (const char c : entry) {
    if (IsBlank(c) || c == kQuote || c == kDelimiter) return true;
  }
  return false;
}

std::string Quoted(std::string_view entry) {
  std::string quoted(1, kQuote);
  for (const char c : entry) {
    quoted += c;
    if (c == kQuote) quoted += kQuote;
  }
  quoted += kQuote;
  return quoted;
}

}  // namespace

System::AnsiString TStrings::GetCommaText() const {
  if (items_.size() == 1 && items_[0].IsEmpty()) return "\"\"";
  std::string text;
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (i > 0) text += kDelimiter;
    const std::string_view entry = items_[i].view();
    if (NeedsQuotes(entry)) {
      text += Quoted(entry);
    } else {
      text += entry;
    }
  }
  return text;
}

void TStrings::SetCommaText(const System::AnsiString& text) {
  items_.clear();
  const std::string_view all = text.view();
  std::size_t at = 0;
  auto skip_blanks = [&] {
    while (at < all.size() && IsBlank(all[at])) ++at;
  };
  skip_blanks();
  while (at < all.size()) {
    std::string entry;
    if (all[at] == kQuote) {
      // Up to the closing quote, a doubled quote standing for one; an
      // unterminated entry runs to the end of the text.
      ++at;
      while (at < all.size()) {
        if (all[at] == kQuote) {
          if (at + 1 < all.size() && all[at + 1] == kQuote) {
            entry += kQuote;
            at += 2;
            continue;
          }
          ++at;
          break;
        }
        entry += all[at++];
      }
    } else {
      const std::size_t start = at;
      while (at < all.size() && !IsBlank(all[at]) && all[at] != kDelimiter) ++at;
      entry.assign(all.substr(start, at - start));
    }
    items_.emplace_back(std::move(entry));
    skip_blanks();
    if (at < all.size() && all[at] == kDelimiter) {
      // A delimiter at the very end stands for one more, empty entry.
      if (at + 1 == all.size()) items_.emplace_back();
      ++at;
      skip_blanks();
    }
  }
}

int TStrings::IndexOfName(const System::AnsiString& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string_view entry = items_[i].view();
    const std::size_t equals = entry.find('=');
    if (equals != std::string_view::npos &&
        platform::EqualsIgnoringAsciiCase(entry.substr(0, equals), name.view())) {
      return i;
    }
  }
  return -1;
}

System::AnsiString TStrings::Values(const System::AnsiString& name) const {
  const int index = IndexOfName(name);
  if (index < 0) return System::AnsiString();
  const std::string_view entry = items_[index].view();
  return System::AnsiString(entry.substr(entry.find('=') + 1));
}

}  // namespace Classes
