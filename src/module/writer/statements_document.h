// The whole monthly statements document of a filing: the envelope around the
// balance sheet records and the income statement and supplement records.
#pragma once

#include <string>
#include <string_view>

#include "source/filing_reader.h"

namespace writer {

// The document text (UTF-8, no final line break: the save adds it) of the
// statements `filing` holds, every record naming `taxpayer_name` as the
// preparing entity, the namespaces made from `namespace_base` (scheme and host
// without a trailing slash). Both values come from the settings and must have
// passed RequireXmlCharacters.
std::string ComposeStatementsDocument(const source::FilingRead& filing,
                                      std::u16string_view taxpayer_name,
                                      std::u16string_view namespace_base);

}  // namespace writer
