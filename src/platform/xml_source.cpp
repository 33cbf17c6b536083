/*
 * Turns a source file into the UTF-8 text the XML parser reads, or throws Sysutils::EXmlError with
 * a message that names the file. ReadXmlSource reads the bytes under the size limit and hands them
 * to PrepareXmlSource, which settles the encoding from the byte order mark and the XML
 * declaration, converts, and checks characters before markup. The functions share no state.
 */
#include "platform/xml_source.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/source_file.h"
#include "platform/text.h"
#include "platform/xml_declaration.h"
#include "platform/xml_markup_check.h"
#include "platform/xml_source_support.h"
#include "platform/xml_text_check.h"

namespace platform {
namespace {

using namespace xml_source_support;

enum class Mark { kNone, kUtf8, kUtf16Le, kUtf16Be };

const char* MarkText(Mark mark) {
  switch (mark) {
    case Mark::kUtf8:
      return "UTF-8字节顺序标记";
    case Mark::kNone:
      return "没有字节顺序标记";
    // Stands for both UTF-16 marks: the message does not tell the byte order.
    default:
      return "UTF-16字节顺序标记";
  }
}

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
  // The limit holds for the raw bytes, and a size equal to it passes. The result may be longer: a
  // Chinese character of 2 bytes in UTF-16 mostly takes 3 in UTF-8.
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
  // Only a mark selects UTF-16. Other bytes are copied as they stand, so GBK text is still
  // unconverted when its declaration is read.
  std::string text = utf16 ? Utf16ToUtf8(path, bytes, mark == Mark::kUtf16Be) : std::string(bytes);

  const XmlDeclaration declaration = ReadXmlDeclaration(path, text);
  const std::string_view name = declaration.encoding;
  const bool chinese = EqualsIgnoringAsciiCase(name, "GBK") ||
                       EqualsIgnoringAsciiCase(name, "GB2312") ||
                       EqualsIgnoringAsciiCase(name, "GB18030");
  if (!name.empty() && !chinese && !EqualsIgnoringAsciiCase(name, "UTF-8") &&
      !EqualsIgnoringAsciiCase(name, "UTF-16")) {
    const std::string shown = name.size() > kMaxEncodingNameShown
                                  ? std::string(name.substr(0, kMaxEncodingNameShown)) + "…"
                                  : std::string(name);
    throw Sysutils::EXmlError(Source(path) + Text("的字符编码“") + AnsiFromUtf8(shown) +
                              Text("”不受支持"));
  }
  // No declared name agrees with any mark, UTF-16 needs its mark, UTF-8 takes its own mark or
  // none, and the Chinese encodings take none. So FF FE with a declared "UTF-8" is refused, and so
  // is EF BB BF with "GBK".
  const bool agrees = name.empty()                              ? true
                      : EqualsIgnoringAsciiCase(name, "UTF-16") ? utf16
                      : EqualsIgnoringAsciiCase(name, "UTF-8")  ? !utf16
                                                                : mark == Mark::kNone;
  if (!agrees) {
    // The name is one of the five accepted here, so it is short ASCII and needs neither cutting
    // nor conversion.
    throw Sysutils::EXmlError(Source(path) + Text("的开头（") + Text(MarkText(mark)) +
                              Text("）与声明的字符编码“") + AnsiString(std::string(name)) +
                              Text("”不符"));
  }
  // `name` looks into `text`: it is not used once the text is replaced.
  if (chinese) text = Gb18030ToUtf8(path, text, name);
  CheckXmlCharacters(path, text);
  // The declaration is ASCII and stands where it stood: blank its encoding out,
  // keeping line breaks, so that the parser reads the text as the UTF-8 it is.
  for (std::size_t i = declaration.encoding_begin; i < declaration.encoding_end; ++i) {
    // One space for each byte keeps the length, so lines and columns counted after this still
    // match the source.
    if (text[i] != '\r' && text[i] != '\n') text[i] = ' ';
  }
  CheckXmlMarkup(path, text);
  return text;
}

std::string ReadXmlSource(const AnsiString& path) {
  const SourceFileBytes file = ReadSourceFile(path, kMaxSourceBytes);
  // Tested first because here the message can state the actual size.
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
