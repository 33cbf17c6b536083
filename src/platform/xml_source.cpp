#include "platform/xml_source.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gb18030.h"
#include "platform/source_file.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

AnsiString Text(const char* utf8) { return AnsiFromUtf8(utf8); }
AnsiString Number(std::uint64_t n) { return AnsiString(std::to_string(n)); }
AnsiString Source(const AnsiString& path) { return Text("源文件“") + path + Text("”"); }

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The code point of the UTF-8 sequence at `at` and its length, or length 0 for
// a malformed, overlong, surrogate or cut-short sequence.
struct Decoded {
  char32_t c = 0;
  std::size_t length = 0;
};
Decoded DecodeUtf8(std::string_view s, std::size_t at) {
  const auto byte = [&](std::size_t i) -> unsigned {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u;
  };
  const unsigned b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  std::size_t length;
  char32_t c;
  char32_t min;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    length = 2, c = b0 & 0x1F, min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    length = 3, c = b0 & 0x0F, min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    length = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return {};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    c = (c << 6) | (byte(i) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return {};
  return {c, length};
}

bool IsXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Line and column (both from 1, in characters, a CR LF pair one line break, as
// parsers count them) of byte `offset` of the UTF-8 text.
struct Position {
  unsigned long line = 1;
  unsigned long column = 1;
};
Position PositionOf(std::string_view utf8, std::size_t offset) {
  Position p;
  for (std::size_t i = 0; i < offset && i < utf8.size(); ++i) {
    const char c = utf8[i];
    if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8[i + 1] != '\n'))) {
      ++p.line;
      p.column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++p.column;
    }
  }
  return p;
}

[[noreturn]] void ThrowAt(const AnsiString& path, std::string_view utf8, std::size_t offset,
                          const AnsiString& reason) {
  const Position p = PositionOf(utf8, offset);
  throw Sysutils::EXmlError(NotWellFormedText(path, p.line, p.column, reason));
}

AnsiString CodePointText(char32_t c) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
  return AnsiString(text);
}

enum class Mark { kNone, kUtf8, kUtf16Le, kUtf16Be };

const char* MarkText(Mark mark) {
  switch (mark) {
    case Mark::kUtf8:
      return "UTF-8字节顺序标记";
    case Mark::kNone:
      return "没有字节顺序标记";
    default:
      return "UTF-16字节顺序标记";
  }
}

// The XML declaration at the start of an ASCII-compatible text, checked
// strictly: `<?xml` version="1.0" [encoding="..."] [standalone="yes|no"] `?>`.
struct Declaration {
  bool present = false;
  std::size_t encoding_begin = 0;  // the pseudo-attribute, from its name to its closing quote
  std::size_t encoding_end = 0;
  std::string_view encoding;  // the declared name; empty when none is declared
};

class DeclarationReader {
 public:
  DeclarationReader(const AnsiString& path, std::string_view text) : path_(path), text_(text) {}

  Declaration Read() {
    Declaration d;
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
    const std::size_t end_of_declaration = text_.find("?>", at_);
    if (close == std::string_view::npos || close > end_of_declaration) Fail();
    value = text_.substr(at_ + 1, close - at_ - 1);
    at_ = close + 1;
    return true;
  }

  [[noreturn]] void Fail() const {
    throw Sysutils::EXmlError(NotWellFormedText(path_, 1, 1, Text("XML声明不正确")));
  }

  const AnsiString& path_;
  std::string_view text_;
  std::size_t at_ = 0;
};

std::string Utf16ToUtf8(const AnsiString& path, std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  const auto unit = [&](std::size_t i) -> char32_t {
    const unsigned a = static_cast<unsigned char>(bytes[i]);
    const unsigned b = static_cast<unsigned char>(bytes[i + 1]);
    return big_endian ? (a << 8 | b) : (b << 8 | a);
  };
  std::size_t i = 0;
  for (; i + 1 < bytes.size(); i += 2) {
    char32_t c = unit(i);
    if (c >= 0xD800 && c <= 0xDBFF && i + 3 < bytes.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      ThrowAt(path, out, out.size(), Text("字节序列不符合UTF-16编码"));
    }
    AppendUtf8(out, c);
  }
  if (i < bytes.size()) {
    ThrowAt(path, out, out.size(), Text("UTF-16文本的字节数为奇数"));
  }
  return out;
}

std::string Gb18030ToUtf8(const AnsiString& path, std::string_view bytes, std::string_view name) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  for (std::size_t at = 0; at < bytes.size();) {
    const Gb18030Character c = DecodeGb18030(bytes.substr(at));
    if (c.length == 0) {
      ThrowAt(path, out, out.size(),
              Text("字节序列不符合所声明的编码“") + AnsiString(std::string(name)) + Text("”"));
    }
    AppendUtf8(out, c.code_point);
    at += c.length;
  }
  return out;
}

// Every character of the UTF-8 text well encoded and one that XML allows.
void CheckCharacters(const AnsiString& path, std::string_view utf8) {
  for (std::size_t at = 0; at < utf8.size();) {
    const Decoded d = DecodeUtf8(utf8, at);
    if (d.length == 0) ThrowAt(path, utf8, at, Text("字节序列不符合UTF-8编码"));
    if (!IsXmlChar(d.c)) {
      ThrowAt(path, utf8, at, Text("不允许的字符") + CodePointText(d.c));
    }
    at += d.length;
  }
  if (utf8.starts_with("\xEF\xBB\xBF")) {
    ThrowAt(path, utf8, 0, Text("开头有多余的字节顺序标记"));
  }
}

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
      const char c = text_[at_];
      if (c == '&') {
        Reference();
      } else if (c == '<') {
        Markup();
      } else {
        ++at_;
      }
    }
    if (!open_.empty()) {
      Fail(text_.size(), Text("元素“<") + Utf8Name(open_.back()) + Text(">”没有结束"));
    }
    if (!seen_root_) Fail(text_.size(), Text("没有文档元素"));
  }

 private:
  static bool EndsName(char c) {
    return IsBlank(c) || c == '<' || c == '>' || c == '/' || c == '=' || c == '"' || c == '\'' ||
           c == '&' || c == ';' || c == '?';
  }

  static AnsiString Utf8Name(std::string_view name) { return AnsiFromUtf8(name); }

  [[noreturn]] void Fail(std::size_t offset, const AnsiString& reason) const {
    ThrowAt(path_, text_, offset, reason);
  }

  // Skips a name from `at_`, refusing it when it is too long.
  std::string_view Name() {
    const std::size_t start = at_;
    std::size_t characters = 0;
    while (at_ < text_.size() && !EndsName(text_[at_])) {
      if ((static_cast<unsigned char>(text_[at_]) & 0xC0) != 0x80 &&
          ++characters > kMaxNameLength) {
        const Position p = PositionOf(text_, start);
        throw Sysutils::EXmlError(Source(path_) + Text("第") + Number(p.line) + Text("行第") +
                                  Number(p.column) + Text("列的名称超过") + Number(kMaxNameLength) +
                                  Text("个字符"));
      }
      ++at_;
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
    if (rest.starts_with("<!--")) {
      at_ += 4;
      SkipPast("-->");
    } else if (rest.starts_with("<![CDATA[")) {
      at_ += 9;
      SkipPast("]]>");
    } else if (rest.starts_with("<!DOCTYPE")) {
      throw Sysutils::EXmlError(DoctypeText(path_));
    } else if (rest.starts_with("<!")) {
      Fail(at_, Text("不正确的标记声明"));
    } else if (rest.starts_with("<?")) {
      at_ += 2;
      Name();
      SkipPast("?>");
    } else if (rest.starts_with("</")) {
      const std::size_t start = at_;
      at_ += 2;
      const std::string_view name = Name();
      if (name.empty()) Fail(start, Text("“</”之后没有名称"));
      if (open_.empty()) {
        Fail(start, Text("结束标记“</") + Utf8Name(name) + Text(">”没有对应的开始标记"));
      }
      if (open_.back() != name) {
        Fail(start, Text("结束标记“</") + Utf8Name(name) + Text(">”与开始标记“<") +
                        Utf8Name(open_.back()) + Text(">”不匹配"));
      }
      open_.pop_back();
      SkipPast(">");
    } else {
      const std::size_t start = at_;
      ++at_;
      if (seen_root_ && open_.empty()) Fail(start, Text("文档元素之后不能再有元素"));
      seen_root_ = true;
      const std::string_view name = Name();
      if (name.empty()) Fail(start, Text("“<”之后没有名称"));
      if (StartTagRest()) {
        open_.push_back(name);
        if (open_.size() > static_cast<std::size_t>(kMaxElementDepth)) {
          throw Sysutils::EXmlError(TooDeepText(path_));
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
        ++at_;
        while (at_ < text_.size() && text_[at_] != c) {
          if (text_[at_] == '&') {
            Reference();
          } else {
            ++at_;
          }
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

AnsiString TooLargeText(const AnsiString& path, std::uint64_t size) {
  return Source(path) + Text("有") + Number(size) + Text("字节，超过月度申报数据的上限") +
         Number(kMaxSourceBytes) + Text("字节");
}

}  // namespace

AnsiString NotWellFormedText(const AnsiString& path, unsigned long line, unsigned long column,
                             const AnsiString& reason) {
  AnsiString text = Source(path) + Text("不是格式正确的XML：");
  if (line > 0) text += Text("第") + Number(line) + Text("行第") + Number(column) + Text("列：");
  return text + reason;
}

AnsiString TooDeepText(const AnsiString& path) {
  return Source(path) + Text("的元素嵌套超过") + Number(kMaxElementDepth) + Text("层");
}

AnsiString DoctypeText(const AnsiString& path) {
  return Source(path) + Text("含有文档类型定义（DOCTYPE），不予处理");
}

std::string PrepareXmlSource(const AnsiString& path, std::string_view bytes) {
  if (bytes.size() > kMaxSourceBytes) throw Sysutils::EXmlError(TooLargeText(path, bytes.size()));
  Mark mark = Mark::kNone;
  if (bytes.starts_with("\xEF\xBB\xBF")) {
    mark = Mark::kUtf8;
    bytes.remove_prefix(3);
  } else if (bytes.starts_with("\xFF\xFE")) {
    mark = Mark::kUtf16Le;
    bytes.remove_prefix(2);
  } else if (bytes.starts_with("\xFE\xFF")) {
    mark = Mark::kUtf16Be;
    bytes.remove_prefix(2);
  }
  const bool utf16 = mark == Mark::kUtf16Le || mark == Mark::kUtf16Be;
  std::string text = utf16 ? Utf16ToUtf8(path, bytes, mark == Mark::kUtf16Be) : std::string(bytes);

  const Declaration declaration = DeclarationReader(path, text).Read();
  const std::string_view name = declaration.encoding;
  const bool chinese = EqualsIgnoringCase(name, "GBK") || EqualsIgnoringCase(name, "GB2312") ||
                       EqualsIgnoringCase(name, "GB18030");
  if (!name.empty() && !chinese && !EqualsIgnoringCase(name, "UTF-8") &&
      !EqualsIgnoringCase(name, "UTF-16")) {
    const std::string shown = name.size() > kMaxEncodingNameShown
                                  ? std::string(name.substr(0, kMaxEncodingNameShown)) + "…"
                                  : std::string(name);
    throw Sysutils::EXmlError(Source(path) + Text("的字符编码“") + AnsiFromUtf8(shown) +
                              Text("”不受支持"));
  }
  const bool agrees = name.empty()                         ? true
                      : EqualsIgnoringCase(name, "UTF-16") ? utf16
                      : EqualsIgnoringCase(name, "UTF-8")  ? !utf16
                                                           : mark == Mark::kNone;
  if (!agrees) {
    throw Sysutils::EXmlError(Source(path) + Text("的开头（") + Text(MarkText(mark)) +
                              Text("）与声明的字符编码“") + AnsiString(std::string(name)) +
                              Text("”不符"));
  }
  if (chinese) {
    const std::string declared(name);
    std::string decoded = Gb18030ToUtf8(path, text, declared);
    text = std::move(decoded);
  }
  CheckCharacters(path, text);
  // The declaration is ASCII and stands where it stood: blank its encoding out,
  // keeping line breaks, so that the parser reads the text as the UTF-8 it is.
  for (std::size_t i = declaration.encoding_begin; i < declaration.encoding_end; ++i) {
    if (text[i] != '\r' && text[i] != '\n') text[i] = ' ';
  }
  MarkupScanner(path, text).Scan();
  return text;
}

std::string ReadXmlSource(const AnsiString& path) {
  const SourceFileBytes file = ReadSourceFile(path, kMaxSourceBytes);
  if (file.size && *file.size > kMaxSourceBytes) {
    throw Sysutils::EXmlError(TooLargeText(path, *file.size));
  }
  if (file.bytes.size() > kMaxSourceBytes) {
    // The file grew while it was read: its size is not known.
    throw Sysutils::EXmlError(Source(path) + Text("超过月度申报数据的上限") +
                              Number(kMaxSourceBytes) + Text("字节"));
  }
  return PrepareXmlSource(path, file.bytes);
}

}  // namespace platform
