// The output file: the folder the user picks, the file's name and the save.
#pragma once

#include <string>

#include "platform/user_interface.h"
#include "sbrep/system.h"

namespace writer {

using System::AnsiString;

// Sets `output_path` to the empty text, then asks the user for the folder with
// the instruction "选择目录要生成XML文件的目录". Chosen: `output_path` is the
// folder and the result true. Cancelled: `output_path` stays empty, false.
bool ChooseOutputFolder(platform::UserInterface& ui, AnsiString& output_path);

// Makes `output_path` (the chosen folder) the full path of the output file:
// folder, separator, "YDCWBB_", the card's code, "_", year and month digits
// without leading zeros or separator, ".XML". The separator is always added, so
// a drive's root folder gives two in a row on Windows. A code that cannot stand
// in a file name (a path separator, "..", a colon, < > " | ? * or a control
// character) throws base::ExportFailure and leaves `output_path` unchanged.
void ComposeOutputPath(AnsiString& output_path, const AnsiString& card_holder_code, int year,
                       int month);

// Writes `document_text` to `output_path` as a string list saves it: every line
// followed by CR LF, no byte-order mark; the file is replaced atomically. Throws
// Sysutils::EFileError when it cannot be written; nothing partial is left.
void SaveDocumentText(std::string document_text, const AnsiString& output_path);

}  // namespace writer
