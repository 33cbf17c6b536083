/*
 * Reads the declaration in one forward pass: Read checks the opening, then asks Attribute for
 * version, encoding and standalone in that order, and each match moves the shared position at_
 * past its closing quote. An attribute that does not come next leaves at_ alone, so an optional
 * one may be absent, and one out of order is refused by the final test for "?>".
 */
#include "platform/xml/xml_declaration.h"

#include "platform/xml/xml_source_support.h"

namespace platform {
namespace {

using namespace xml_source_support;

class DeclarationReader {
 public:
  DeclarationReader(const AnsiString& path, std::string_view text) : path_(path), text_(text) {}

  XmlDeclaration Read() {
    XmlDeclaration d;
    // "<?xml-stylesheet" has '-' at index 5, so it counts as no declaration rather than a faulty
    // one.
    if (!text_.starts_with("<?xml") || text_.size() < 6 ||
        (!IsBlank(text_[5]) && text_[5] != '?')) {
      return d;
    }
    d.present = true;
    at_ = 5;
    std::string_view value;
    if (!Attribute("version", value) || value != "1.0") Fail();
    const std::size_t before_encoding = at_;
    if (Attribute("encoding", value)) {
      // before_encoding stands ahead of the blanks; the loop ends in bounds because Attribute has
      // just found the name behind them.
      d.encoding_begin = before_encoding;
      while (IsBlank(text_[d.encoding_begin])) ++d.encoding_begin;
      d.encoding_end = at_;
      d.encoding = value;
      if (!IsEncodingName(value)) Fail();
    }
    if (Attribute("standalone", value) && value != "yes" && value != "no") Fail();
    SkipBlanks();
    if (text_.substr(at_, 2) != "?>") Fail();
    return d;
  }

 private:
  static bool IsEncodingName(std::string_view name) {
    if (name.empty()) return false;
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    if (!letter(name[0])) return false;
    for (const char c : name) {
      if (!letter(c) && !(c >= '0' && c <= '9') && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
  }

  void SkipBlanks() {
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
  }

  // Reads ` name="value"` when it comes next; leaves the position as it was otherwise.
  bool Attribute(std::string_view name, std::string_view& value) {
    const std::size_t start = at_;
    SkipBlanks();
    // At least one blank must precede a name: in version="1.0"encoding="x" the second attribute is
    // not matched.
    if (at_ == start || text_.substr(at_, name.size()) != name) {
      at_ = start;
      return false;
    }
    at_ += name.size();
    SkipBlanks();
    if (at_ >= text_.size() || text_[at_] != '=') Fail();
    ++at_;
    SkipBlanks();
    if (at_ >= text_.size() || (text_[at_] != '"' && text_[at_] != '\'')) Fail();
    const std::size_t close = text_.find(text_[at_], at_ + 1);
    // A quote that closes only after the first "?>" lies outside the declaration; without any "?>"
    // this is npos, and Read refuses later.
    const std::size_t end_of_declaration = text_.find("?>", at_);
    if (close == std::string_view::npos || close > end_of_declaration) Fail();
    value = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    return true;
  }

  [[noreturn]] void Fail() const {
    throw NotWellFormed(path_, 1, 1, kXmlDeclarationInvalid, Text("XML声明不正确"));
  }

  const AnsiString& path_;
  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

XmlDeclaration ReadXmlDeclaration(const AnsiString& path, std::string_view text) {
  return DeclarationReader(path, text).Read();
}

}  // namespace platform
