// Opening a filing-data source: the one loader that the export run, the check
// of a source and the tool's display of it share, so that what one accepts the
// others accept too.
#pragma once

#include <memory>

#include "platform/xml_document.h"
#include "sbrep/system.h"

namespace entry {

// Throws base::ExportFailure when `path` is empty or names no file.
void RequireSourceFile(const System::AnsiString& path);

// Loads the XML document at `path` and makes it active, whatever its document
// element. Throws base::ExportFailure for a path that names no file,
// Sysutils::EXmlError for a file that cannot be read, is larger than
// platform::kMaxSourceBytes, breaks one of the input side's limits, is not
// well-formed (with line and column) or has a DOCTYPE.
std::unique_ptr<platform::XmlDocument> LoadSourceDocument(const System::AnsiString& path);

// LoadSourceDocument, and then the document element must be "DZSBB"
// (base::ExportFailure naming the element found otherwise). Only what the
// readers can reach is kept: the two statements and the elements beside them
// as nodes without content (platform::XmlOutline).
std::unique_ptr<platform::XmlDocument> LoadFilingSource(const System::AnsiString& path);

}  // namespace entry
