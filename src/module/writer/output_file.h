// The output file: the folder the user picks, the file's name and the save.
#pragma once

#include <optional>
#include <string>

#include "platform/user_interface/user_interface.h"
#include "sbrep/system.h"

namespace writer {

using System::AnsiString;

// Asks the user for the folder with the instruction "选择目录要生成XML文件的目录":
// the chosen folder, or nothing when the user cancelled.
std::optional<AnsiString> ChooseOutputFolder(platform::UserInterface& ui);

// The full path of the output file in `folder`: the folder, separator,
// "YDCWBB_", the card's code, "_", year and month digits without leading zeros
// or separator, ".XML". The separator is always added, so a drive's root folder
// gives two in a row on Windows. A code that cannot stand in a file name (a path
// separator, "..", a colon, < > " | ? * or a control character) throws
// base::ExportFailure.
AnsiString OutputFilePath(const AnsiString& folder, const AnsiString& card_holder_code, int year,
                          int month);

// Writes `document_text` to `output_path` as a string list saves it: every line
// followed by CR LF, no byte-order mark; the file is replaced atomically. Throws
// Sysutils::EFileError when it cannot be written; nothing partial is left.
void SaveDocumentText(std::string document_text, const AnsiString& output_path);

}  // namespace writer
