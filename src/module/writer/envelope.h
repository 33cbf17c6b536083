// The document envelope: the XML declaration, the root element's start tag with
// its namespace declarations, and its end tag. DocumentText is one UTF-8 text to
// which every writer step only appends.
#pragma once

#include <string>
#include <string_view>

namespace writer {

// Appends the declaration and the root start tag. `namespace_base` (scheme and
// host without a trailing slash) gives the gssm and user URIs.
void AppendEnvelopeStart(std::string& document_text, std::u16string_view namespace_base);
// Appends the root end tag.
void AppendEnvelopeEnd(std::string& document_text);

}  // namespace writer
