#include "platform/xml/xml_source.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/file_system/source_file.h"
#include "platform/shared/failure_codes.h"
#include "platform/text/text.h"
#include "platform/xml/xml_declaration.h"
#include "platform/xml/xml_markup_check.h"
#include "platform/xml/xml_source_support.h"
#include "platform/xml/xml_text_check.h"

namespace platform {
namespace {

using namespace xml_source_support;

enum class Mark { kNone, kUtf8, kUtf16Le, kUtf16Be };

// The stable word of a start for the failure's arguments.
const char* MarkKey(Mark mark) {
  switch (mark) {
    case Mark::kUtf8:
      return "utf8_mark";
    case Mark::kNone:
      return "no_mark";
    default:
      return "utf16_mark";
  }
}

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

// "超过<name><max>字节".
AnsiString Beyond(const XmlSourceLimit& limit) {
  return Text("超过") + AnsiFromUtf8(limit.name) + Number(limit.max_bytes) + Text("字节");
}

Sysutils::EXmlError TooLarge(const AnsiString& path, std::uint64_t size,
                             const XmlSourceLimit& limit) {
  return Sysutils::EXmlError(
      Source(path) + Text("有") + Number(size) + Text("字节，") + Beyond(limit), kSourceTooLarge,
      {path, Number(size), Number(limit.max_bytes)});
}

}  // namespace

Sysutils::EXmlError NotWellFormed(const AnsiString& path, unsigned long line, unsigned long column,
                                  const char* code, const AnsiString& reason,
                                  std::vector<AnsiString> reason_arguments) {
  std::vector<AnsiString> arguments{path, Number(line), Number(column)};
  for (AnsiString& argument : reason_arguments) arguments.push_back(std::move(argument));
  return Sysutils::EXmlError(Source(path) + Text("不是格式正确的XML：第") + Number(line) +
                                 Text("行第") + Number(column) + Text("列：") + reason,
                             code, std::move(arguments));
}

Sysutils::EXmlError TooDeep(const AnsiString& path) {
  return Sysutils::EXmlError(
      Source(path) + Text("的元素嵌套超过") + Number(kMaxElementDepth) + Text("层"), kSourceTooDeep,
      {path, Number(kMaxElementDepth)});
}

Sysutils::EXmlError Doctype(const AnsiString& path) {
  return Sysutils::EXmlError(Source(path) + Text("含有文档类型定义（DOCTYPE），不予处理"),
                             kSourceDoctype, {path});
}

SourceBytes DecodeXmlSource(const AnsiString& path, SourceBytes bytes,
                            const XmlSourceLimit& limit) {
  if (bytes.size() > limit.max_bytes) throw TooLarge(path, bytes.size(), limit);
  const std::string_view source = bytes.view();
  Mark mark = Mark::kNone;
  std::size_t mark_bytes = 0;
  if (source.starts_with("\xEF\xBB\xBF")) {
    mark = Mark::kUtf8;
    mark_bytes = 3;
  } else if (source.starts_with("\xFF\xFE")) {
    mark = Mark::kUtf16Le;
    mark_bytes = 2;
  } else if (source.starts_with("\xFE\xFF")) {
    mark = Mark::kUtf16Be;
    mark_bytes = 2;
  }
  const bool utf16 = mark == Mark::kUtf16Le || mark == Mark::kUtf16Be;
  // A UTF-8 text is used in place: the source is read into the memory that
  // holds the parser's text, and a byte-order mark is passed over.
  SourceBytes text;
  if (utf16) {
    text = SourceBytes(Utf16ToUtf8(path, source.substr(mark_bytes), mark == Mark::kUtf16Be));
  } else {
    text = std::move(bytes);
    text.RemovePrefix(mark_bytes);
  }

  const XmlDeclaration declaration = ReadXmlDeclaration(path, text.view());
  const std::string_view name = declaration.encoding;
  const bool chinese = EqualsIgnoringAsciiCase(name, "GBK") ||
                       EqualsIgnoringAsciiCase(name, "GB2312") ||
                       EqualsIgnoringAsciiCase(name, "GB18030");
  if (!name.empty() && !chinese && !EqualsIgnoringAsciiCase(name, "UTF-8") &&
      !EqualsIgnoringAsciiCase(name, "UTF-16")) {
    const std::string shown = name.size() > kMaxEncodingNameShown
                                  ? std::string(name.substr(0, kMaxEncodingNameShown)) + "…"
                                  : std::string(name);
    throw Sysutils::EXmlError(
        Source(path) + Text("的字符编码“") + AnsiFromUtf8(shown) + Text("”不受支持"),
        kSourceEncodingUnknown, {path, AnsiFromUtf8(shown)});
  }
  const bool agrees = name.empty()                              ? true
                      : EqualsIgnoringAsciiCase(name, "UTF-16") ? utf16
                      : EqualsIgnoringAsciiCase(name, "UTF-8")  ? !utf16
                                                                : mark == Mark::kNone;
  if (!agrees) {
    throw Sysutils::EXmlError(
        Source(path) + Text("的开头（") + Text(MarkText(mark)) + Text("）与声明的字符编码“") +
            AnsiString(std::string(name)) + Text("”不符"),
        kSourceMarkMismatch, {path, AnsiString(MarkKey(mark)), AnsiString(std::string(name))});
  }
  // `name` looks into `text`: it is not used once the text is replaced.
  if (chinese) text = SourceBytes(Gb18030ToUtf8(path, text.view(), name));
  // The declaration is ASCII and stands where it stood: blank its encoding out,
  // keeping line breaks, so that the parser reads the text as the UTF-8 it is.
  char* const chars = text.data();
  for (std::size_t i = declaration.encoding_begin; i < declaration.encoding_end; ++i) {
    if (chars[i] != '\r' && chars[i] != '\n') chars[i] = ' ';
  }
  return text;
}

void CheckXmlText(const AnsiString& path, std::string_view text) {
  CheckXmlCharacters(path, text);
  CheckXmlMarkup(path, text);
}

bool ParserCannotCheck(std::string_view text) {
  // A parser told the text is UTF-8 still looks at its first bytes for a
  // byte-order mark or the zero bytes of UTF-16, and may read it as that.
  const auto byte = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0x20u;
  };
  if (byte(0) == 0 || byte(0) >= 0xEF || byte(1) == 0) return true;
  // The markup check measures the name after every `&` up to what ends a name
  // (CheckXmlMarkup); a character reference with many leading zeros is
  // well-formed, so the parser does not refuse a long one. Counting bytes
  // instead of characters, and `&` in comments too, errs on the safe side.
  for (std::size_t at = FindByte(text, 0, '&'); at < text.size(); at = FindByte(text, at, '&')) {
    ++at;
    std::size_t end = at;
    while (end < text.size() && end - at <= kMaxNameLength && !EndsMarkupName(text[end])) ++end;
    if (end - at > kMaxNameLength) return true;
  }
  return false;
}

std::string PrepareXmlSource(const AnsiString& path, std::string_view bytes,
                             const XmlSourceLimit& limit) {
  if (bytes.size() > limit.max_bytes) throw TooLarge(path, bytes.size(), limit);
  const SourceBytes text = DecodeXmlSource(path, SourceBytes(std::string(bytes)), limit);
  CheckXmlText(path, text);
  return std::string(text.view());
}

namespace {

SourceBytes DecodeSourceFileBytes(const AnsiString& path, SourceFileBytes file,
                                  const XmlSourceLimit& limit) {
  if (file.size && *file.size > limit.max_bytes) {
    throw TooLarge(path, *file.size, limit);
  }
  if (file.bytes.size() > limit.max_bytes) {
    // The file grew while it was read: its size is not known.
    throw Sysutils::EXmlError(Source(path) + Beyond(limit), kSourceGrewTooLarge,
                              {path, Number(limit.max_bytes)});
  }
  return DecodeXmlSource(path, std::move(file.bytes), limit);
}

}  // namespace

SourceBytes ReadAndDecodeXmlSource(const AnsiString& path, const XmlSourceLimit& limit) {
  return DecodeSourceFileBytes(path, ReadSourceFile(path, limit.max_bytes), limit);
}

SourceBytes ReadAndDecodeXmlSource(SourceFile& file, const XmlSourceLimit& limit) {
  return DecodeSourceFileBytes(file.path(), file.Read(limit.max_bytes), limit);
}

std::string ReadXmlSource(const AnsiString& path, const XmlSourceLimit& limit) {
  const SourceBytes text = ReadAndDecodeXmlSource(path, limit);
  CheckXmlText(path, text);
  return std::string(text.view());
}

}  // namespace platform
