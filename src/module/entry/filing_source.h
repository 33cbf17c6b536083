// Opening a filing-data source: the one loader that the export run, the check
// of a source and the tool's display of it share, so that what one accepts the
// others accept too.
#pragma once

#include <memory>

#include "platform/file_system/source_file.h"
#include "platform/xml/xml_document.h"
#include "sbrep/system.h"
#include "source/filing_limit.h"
#include "source/filing_reader.h"

namespace entry {

using source::kMaxSourceBytes;

// The source at `path`, opened for its read (LoadFilingSource). Throws
// base::ExportFailure when `path` is empty or names no regular file; a file
// that is there but cannot be opened fails only when it is read, with the
// system's reason.
[[nodiscard]] platform::SourceFile RequireSourceFile(const System::AnsiString& path);

// Loads the XML document at `path` and makes it active, whatever its document
// element. Throws base::ExportFailure for a path that names no file,
// Sysutils::EXmlError for a file that cannot be read, is larger than
// kMaxSourceBytes, breaks one of the input side's limits, is not
// well-formed (with line and column) or has a DOCTYPE.
std::unique_ptr<platform::XmlDocument> LoadSourceDocument(const System::AnsiString& path);

// LoadSourceDocument, and then the document element must be "DZSBB"
// (base::ExportFailure naming the element found otherwise). Only what the
// readers can reach is kept: the two statements and the elements beside them
// as nodes without content (platform::XmlOutline).
std::unique_ptr<platform::XmlDocument> LoadFilingSource(const System::AnsiString& path);
// The same for a source RequireSourceFile has opened, read from that open file.
std::unique_ptr<platform::XmlDocument> LoadFilingSource(platform::SourceFile source);

// LoadFilingSource and source::ReadFiling of both statements: the load's
// failures are thrown, the readers' kept in the result.
source::FilingRead ReadFilingSource(platform::SourceFile source);

}  // namespace entry
