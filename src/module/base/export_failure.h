// The module's own failures: a source without the structure the statements
// need, a setting that cannot go into the file or its name, a source that is no
// file. Each says what was wrong in words a user can act on.
//
// Inside the module every failure travels as an exception, the platform's
// (Sysutils::EXmlError, EFileError, ...) and these alike, and each is turned
// into the result -1 and the kept reason exactly once, where the run meets its
// caller (entry::RunStatementExport, which returns it in the run's outcome).
#pragma once

#include "sbrep/sysutils.h"

namespace base {

// Its code and arguments (Sysutils::Exception) are those of the list below.
class ExportFailure : public Sysutils::Exception {
 public:
  using Sysutils::Exception::Exception;
};

// The codes and their arguments. A code, once given, keeps its meaning and its
// arguments; a new kind of failure gets a new code.
//   source_not_given            -
//   source_not_a_file           the path
//   document_element            the element's name
//   missing_element             the element's name
//   missing_child_element       the parent's name, the element's name
//   no_child_nodes              the element's name
//   header_holds_elements       the statement ("利润表"/"资产负债表"), the header's name
//   cell_holds_elements         the statement, the list's name, the row, the cell
//   too_many_rows               the statement, the rows found, the rows it may have
//   setting_not_xml             the setting's name, the character (U+XXXX)
//   code_not_for_file_name      the code
//   tax_card_no_code            -
inline constexpr const char* kSourceNotGiven = "source_not_given";
inline constexpr const char* kSourceNotAFile = "source_not_a_file";
inline constexpr const char* kDocumentElement = "document_element";
inline constexpr const char* kMissingElement = "missing_element";
inline constexpr const char* kMissingChildElement = "missing_child_element";
inline constexpr const char* kNoChildNodes = "no_child_nodes";
inline constexpr const char* kHeaderHoldsElements = "header_holds_elements";
inline constexpr const char* kCellHoldsElements = "cell_holds_elements";
inline constexpr const char* kTooManyRows = "too_many_rows";
inline constexpr const char* kSettingNotXml = "setting_not_xml";
inline constexpr const char* kCodeNotForFileName = "code_not_for_file_name";
inline constexpr const char* kTaxCardNoCode = "tax_card_no_code";

// Every code above, for the clients' tests that hold each to a rendering.
inline constexpr const char* kExportFailureCodes[] = {
    kSourceNotGiven,      kSourceNotAFile, kDocumentElement,     kMissingElement,
    kMissingChildElement, kNoChildNodes,   kHeaderHoldsElements, kCellHoldsElements,
    kTooManyRows,         kSettingNotXml,  kCodeNotForFileName,  kTaxCardNoCode,
};

}  // namespace base
