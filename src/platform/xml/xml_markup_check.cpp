#include "platform/xml/xml_markup_check.h"

#include <string_view>
#include <vector>

#include "platform/xml/xml_source_support.h"

namespace platform {
namespace {

using namespace xml_source_support;

// Walks the markup of the prepared text for what the limits and the DOCTYPE
// rule need, and for the faults of structure that a cut or garbled source
// mostly has (end tags that match no start tag, elements left open, a missing
// or second document element): the parser of one build gives no position for
// them, so they are found here, with their line and column, alike on both.
// Comments, CDATA sections, processing instructions and quoted attribute
// values are skipped whole, so that markup inside them is no markup; for a
// well-formed text the nesting it sees is the document's.
class MarkupScanner {
 public:
  MarkupScanner(const AnsiString& path, std::string_view text) : path_(path), text_(text) {}

  void Scan() {
    while (at_ < text_.size()) {
      // Text up to the next markup, and the references in it.
      at_ = FindEitherByte(text_, at_, '<', '&');
      if (at_ >= text_.size()) break;
      if (text_[at_] == '&') {
        Reference();
      } else {
        Markup();
      }
    }
    if (!open_.empty()) {
      Fail(text_.size(), kXmlElementUnclosed,
           Text("元素“<") + Utf8Name(open_.back()) + Text(">”没有结束"), {Utf8Name(open_.back())});
    }
    if (!seen_root_) Fail(text_.size(), kXmlNoDocumentElement, Text("没有文档元素"));
  }

 private:
  static bool EndsName(char c) { return EndsMarkupName(c); }

  static AnsiString Utf8Name(std::string_view name) { return AnsiFromUtf8(name); }

  [[noreturn]] void Fail(std::size_t offset, const char* code, const AnsiString& reason,
                         std::vector<AnsiString> reason_arguments = {}) const {
    ThrowAt(path_, text_, offset, code, reason, std::move(reason_arguments));
  }

  // Skips a name from `at_`, refusing it when it is too long. Its characters
  // are counted only when its bytes could be too many.
  std::string_view Name() {
    const std::size_t start = at_;
    while (at_ < text_.size() && !EndsName(text_[at_])) ++at_;
    if (at_ - start > kMaxNameLength) {
      std::size_t characters = 0;
      for (std::size_t i = start; i < at_; ++i) {
        if ((static_cast<unsigned char>(text_[i]) & 0xC0) != 0x80 &&
            ++characters > kMaxNameLength) {
          const Position p = PositionOf(text_, start);
          throw Sysutils::EXmlError(
              Source(path_) + Text("第") + Number(p.line) + Text("行第") + Number(p.column) +
                  Text("列的名称超过") + Number(kMaxNameLength) + Text("个字符"),
              kSourceNameTooLong,
              {path_, Number(p.line), Number(p.column), Number(kMaxNameLength)});
        }
      }
    }
    return text_.substr(start, at_ - start);
  }

  void Reference() {
    ++at_;
    Name();
  }

  bool SkipPast(std::string_view end) {
    const std::size_t found = text_.find(end, at_);
    at_ = found == std::string_view::npos ? text_.size() : found + end.size();
    return found != std::string_view::npos;
  }

  void Markup() {
    const std::string_view rest = text_.substr(at_);
    // The byte after '<' tells the kinds of markup apart.
    const char kind = rest.size() > 1 ? rest[1] : '\0';
    if (kind == '!') {
      if (rest.starts_with("<!--")) {
        at_ += 4;
        SkipPast("-->");
      } else if (rest.starts_with("<![CDATA[")) {
        at_ += 9;
        SkipPast("]]>");
      } else if (rest.starts_with("<!DOCTYPE")) {
        throw Doctype(path_);
      } else {
        Fail(at_, kXmlMarkupDeclaration, Text("不正确的标记声明"));
      }
    } else if (kind == '?') {
      at_ += 2;
      Name();
      SkipPast("?>");
    } else if (kind == '/') {
      const std::size_t start = at_;
      at_ += 2;
      const std::string_view name = Name();
      if (name.empty()) Fail(start, kXmlNoNameAfterEnd, Text("“</”之后没有名称"));
      if (open_.empty()) {
        Fail(start, kXmlEndTagUnopened,
             Text("结束标记“</") + Utf8Name(name) + Text(">”没有对应的开始标记"), {Utf8Name(name)});
      }
      if (open_.back() != name) {
        Fail(start, kXmlEndTagMismatch,
             Text("结束标记“</") + Utf8Name(name) + Text(">”与开始标记“<") +
                 Utf8Name(open_.back()) + Text(">”不匹配"),
             {Utf8Name(name), Utf8Name(open_.back())});
      }
      open_.pop_back();
      SkipPast(">");
    } else {
      const std::size_t start = at_;
      ++at_;
      if (seen_root_ && open_.empty()) {
        Fail(start, kXmlElementAfterRoot, Text("文档元素之后不能再有元素"));
      }
      seen_root_ = true;
      const std::string_view name = Name();
      if (name.empty()) Fail(start, kXmlNoNameAfterLt, Text("“<”之后没有名称"));
      if (StartTagRest()) {
        open_.push_back(name);
        if (open_.size() > static_cast<std::size_t>(kMaxElementDepth)) {
          throw TooDeep(path_);
        }
      }
    }
  }

  // Skips the attributes of a start tag and its end. True when the element is
  // not empty: it opens a level.
  bool StartTagRest() {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '>') {
        ++at_;
        return true;
      }
      if (c == '/' && at_ + 1 < text_.size() && text_[at_ + 1] == '>') {
        at_ += 2;
        return false;
      }
      if (c == '"' || c == '\'') {
        // The value, and the references in it, up to its closing quote.
        ++at_;
        while (at_ < text_.size() && text_[at_] != c) {
          at_ = FindEitherByte(text_, at_, c, '&');
          if (at_ < text_.size() && text_[at_] == '&') Reference();
        }
        ++at_;
      } else if (c == '<') {
        return false;  // not well-formed; the parser says so
      } else if (EndsName(c)) {
        ++at_;
      } else {
        Name();
      }
    }
    return true;  // cut short: the element is not closed
  }

  const AnsiString& path_;
  std::string_view text_;
  std::size_t at_ = 0;
  std::vector<std::string_view> open_;  // names of the open elements, innermost last
  bool seen_root_ = false;
};

}  // namespace

void CheckXmlMarkup(const AnsiString& path, std::string_view text) {
  MarkupScanner(path, text).Scan();
}

}  // namespace platform
