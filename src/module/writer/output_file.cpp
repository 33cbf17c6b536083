#include "writer/output_file.h"

#include <string>

#include "base/export_failure.h"
#include "platform/file_system/file_system.h"
#include "platform/text/text.h"
#include "sbrep/classes.h"

namespace writer {
namespace {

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
  // (Two single-character searches: find_first_of would search byte by byte.)
  if (!document_text.empty() && document_text.find('\r') == std::string::npos &&
      document_text.find('\n') == std::string::npos) {
    document_text += "\r\n";
    platform::WriteFileAtomically(output_path, document_text);
    return;
  }
  Classes::TStringList lines;
  lines.SetText(document_text);
  lines.SaveToFile(output_path);
}

}  // namespace writer
