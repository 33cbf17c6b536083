// Opening a filing-data source: the one loader that the export run, the check
// of a source and the tool's display of it share, so that what one accepts the
// others accept too.
#pragma once

#include <memory>

#include "platform/xml/xml_document.h"
#include "sbrep/system.h"
#include "source/filing_limit.h"
#include "source/filing_reader.h"

namespace entry {

using source::kMaxSourceBytes;

// Throws base::ExportFailure when `path` is empty or names no file.
void RequireSourceFile(const System::AnsiString& path);

// Loads the XML document at `path` and makes it active, whatever its document
// element. Throws base::ExportFailure for a path that names no file,
// Sysutils::EXmlError for a file that cannot be read, is larger than
// kMaxSourceBytes, breaks one of the input side's limits, is not
// well-formed (with line and column) or has a DOCTYPE.
std::unique_ptr<platform::XmlDocument> LoadSourceDocument(const System::AnsiString& path);

// Whether the load still has to make sure that the path names a file: a run
// that has done so before anything else does not do it twice.
enum class SourceFile { kRequire, kAlreadyRequired };

// LoadSourceDocument, and then the document element must be "DZSBB"
// (base::ExportFailure naming the element found otherwise). Only what the
// readers can reach is kept: the two statements and the elements beside them
// as nodes without content (platform::XmlOutline).
std::unique_ptr<platform::XmlDocument> LoadFilingSource(const System::AnsiString& path,
                                                        SourceFile file = SourceFile::kRequire);

// LoadFilingSource and source::ReadFiling of both statements: the load's
// failures are thrown, the readers' kept in the result.
source::FilingRead ReadFilingSource(const System::AnsiString& path,
                                    SourceFile file = SourceFile::kRequire);

}  // namespace entry
