#include "writer/output_file.h"

#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "base/export_failure.h"
#include "platform/file_system/file_system.h"
#include "platform/text/text.h"
#include "sbrep/classes.h"

namespace writer {
namespace {

// Whether `text` holds a CR or an LF, in one pass over it: the whole document
// is searched on every save, and two single-character searches would read it
// twice (find_first_of would go byte by byte).
bool HoldsLineBreak(std::string_view text) {
  const char* from = text.data();
  const char* const end = from + text.size();
#ifdef __SSE2__
  // Sixty-four bytes a step, the four compares folded into one test.
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  const auto hits = [&](const char* p) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf));
  };
  for (; end - from >= 64; from += 64) {
    const __m128i any = _mm_or_si128(_mm_or_si128(hits(from), hits(from + 16)),
                                     _mm_or_si128(hits(from + 32), hits(from + 48)));
    if (_mm_movemask_epi8(any) != 0) return true;
  }
  for (; end - from >= 16; from += 16) {
    if (_mm_movemask_epi8(hits(from)) != 0) return true;
  }
#endif
  for (; from != end; ++from) {
    if (*from == '\r' || *from == '\n') return true;
  }
  return false;
}

// The code comes from the tax card settings and becomes part of a file name:
// it must not lead the file out of the chosen folder or fail to name a file.
// Checked on wide text, since a trail byte of a double-byte character may equal
// a backslash or a bar.
bool IsUsableInFileName(const AnsiString& code) {
  const std::u16string wide = platform::WideFromAnsi(code.view());
  if (wide.find(u"..") != std::u16string::npos) return false;
  for (char16_t c : wide) {
    if (c < 0x20 || c == 0x7F) return false;
    if (std::u16string_view(u"<>:\"/\\|?*").find(c) != std::u16string_view::npos) return false;
  }
  return true;
}

}  // namespace

std::optional<AnsiString> ChooseOutputFolder(platform::UserInterface& ui) {
  // The process's ANSI code page never changes: the prompt is converted once.
  static const AnsiString kPrompt = platform::AnsiFromUtf8("选择目录要生成XML文件的目录");
  AnsiString folder;
  if (!ui.ChooseFolder(kPrompt, folder)) {
    return std::nullopt;
  }
  return folder;
}

AnsiString OutputFilePath(const AnsiString& folder, const AnsiString& card_holder_code, int year,
                          int month) {
  if (!IsUsableInFileName(card_holder_code)) {
    throw base::ExportFailure(platform::AnsiFromUtf8("纳税人识别号“") + card_holder_code +
                                  platform::AnsiFromUtf8("”含有不能用于文件名的字符"),
                              base::kCodeNotForFileName, {card_holder_code});
  }
  std::string path = folder.str();
  path += platform::kPathDelimiter;
  path += "YDCWBB_";
  path += card_holder_code.str();
  path += '_';
  path += std::to_string(year);
  path += std::to_string(month);
  path += ".XML";
  return AnsiString(std::move(path));
}

void SaveDocumentText(std::string document_text, const AnsiString& output_path) {
  // The pieces hold no line break, so unless a value brings one the document is
  // a single line, which a string list saves as the text and CR LF: written as
  // it stands, without the two copies of the list's way.
  if (!document_text.empty() && !HoldsLineBreak(document_text)) {
    document_text += "\r\n";
    platform::WriteFileAtomically(output_path, document_text);
    return;
  }
  Classes::TStringList lines;
  lines.SetText(document_text);
  lines.SaveToFile(output_path);
}

}  // namespace writer
