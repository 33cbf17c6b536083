// The input side of the XML document model, shared by both backends: the source
// is read once, its encoding decided and decoded, its characters and limits
// checked and a DOCTYPE refused here, so that a parser only ever sees prepared
// text and both builds judge every source by the same rules.
//
// The rules for the encoding:
//   - A byte-order mark decides: EF BB BF is UTF-8, FF FE and FE FF UTF-16 in
//     that byte order. Without one the text is ASCII-compatible and the XML
//     declaration's encoding decides; without a declared encoding it is UTF-8.
//   - Known encodings: UTF-8, UTF-16, GBK, GB2312 and GB18030 (letter case does
//     not matter). The Chinese ones are all decoded as GB18030, which holds the
//     other two. Any other declared name is refused as unsupported.
//   - A mark and a declaration that disagree are refused: UTF-16 mark with any
//     declared encoding but UTF-16, UTF-8 mark with any but UTF-8, and UTF-16
//     declared without a UTF-16 mark.
//   - A second byte-order mark at the start, UTF-16 of an odd number of bytes or
//     with an unpaired surrogate, bytes that are no character of the encoding,
//     and characters XML does not allow (NUL and the other control characters
//     but tab and line breaks, U+FFFE, U+FFFF) make the source not well-formed,
//     with the line and column where it happens.
// The limits, each refused with a text of its own: the caller's size limit
// (XmlSourceLimit), elements nested deeper than kMaxElementDepth, names (of
// elements, attributes, entity references and processing instructions) longer
// than kMaxNameLength characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system/source_file.h"
#include "platform/xml/xml_source_support.h"
#include "sbrep/system.h"
#include "sbrep/sysutils.h"

namespace platform {

using System::AnsiString;

// The largest source a caller takes, and how the refusal names that limit:
// "源文件“<path>”有<n>字节，超过<name><max_bytes>字节" (or, for a source that
// grew while it was read, "源文件“<path>”超过<name><max_bytes>字节").
struct XmlSourceLimit {
  std::size_t max_bytes;
  std::string_view name;  // UTF-8
};

// Longer declared encoding names are shown cut to this many characters.
inline constexpr std::size_t kMaxEncodingNameShown = 40;

// Reads the source at `path` once (at most limit.max_bytes + 1 bytes) and
// prepares it as PrepareXmlSource does. Throws Sysutils::EXmlError for a file
// that cannot be read, is too large, or breaks one of the rules above.
std::string ReadXmlSource(const AnsiString& path, const XmlSourceLimit& limit);

// The prepared text of the source `bytes` (`path` names it in failure texts):
// UTF-8 without a byte-order mark, every character one that XML allows, the
// XML declaration's encoding blanked out so that any parser reads the text as
// UTF-8. Lines and columns are those of the source. Throws Sysutils::EXmlError
// when the source breaks a rule or limit above (its size included) or has a DOCTYPE.
// It is DecodeXmlSource followed by CheckXmlText.
std::string PrepareXmlSource(const AnsiString& path, std::string_view bytes,
                             const XmlSourceLimit& limit);

// The two halves of preparing a source, for a loader that lets the parser make
// the checks it makes anyway (xml_document_load.cpp).
//
// ReadXmlSource without the checks of CheckXmlText.
SourceBytes ReadAndDecodeXmlSource(const AnsiString& path, const XmlSourceLimit& limit);
// The same from a file opened before (its path names it in failure texts).
SourceBytes ReadAndDecodeXmlSource(SourceFile& file, const XmlSourceLimit& limit);
// The size limit, the encoding (the byte-order mark and the declaration) and
// its decoding, with the declared encoding blanked out: `bytes` is taken over
// and comes back as UTF-8 (a UTF-8 source in place). Throws what
// PrepareXmlSource throws for these.
SourceBytes DecodeXmlSource(const AnsiString& path, SourceBytes bytes, const XmlSourceLimit& limit);
// The checks of a decoded text, in the order PrepareXmlSource makes them: its
// characters, then its markup (limits, DOCTYPE, structure).
void CheckXmlText(const AnsiString& path, std::string_view text);
// False when a parse that accepts `text` shows that CheckXmlText accepts it
// too, provided the parse also refuses elements nested deeper than
// kMaxElementDepth and names of elements, attributes and processing
// instructions longer than kMaxNameLength bytes; true where the parser cannot
// see a rule: first bytes it might take for a byte-order mark or UTF-16, or a
// reference (`&…`) whose name may be too long.
bool ParserCannotCheck(std::string_view text);

// The failures the input side and the parser share (NotWellFormed, TooDeep,
// Doctype) and the limits kMaxElementDepth and kMaxNameLength are declared in
// xml_source_support.h, beside the pieces the checks use to throw them.

}  // namespace platform
