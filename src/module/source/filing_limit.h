// The largest filing-data source the module takes, as the XML load is given it.
#pragma once

#include "platform/xml/xml_source.h"

namespace source {

// Sources larger than this are refused by the XML load before they are parsed.
// A real monthly filing has a few dozen kilobytes; the DLL lives in the host's
// 32-bit process.
inline constexpr unsigned long long kMaxSourceBytes = 2u << 20;
// The limit with the words its refusal uses.
inline constexpr platform::XmlSourceLimit kFilingSourceLimit{kMaxSourceBytes, "月度申报数据的上限"};

}  // namespace source
