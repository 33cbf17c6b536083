// The size limit the platform's tests load sources with: a module's limit, as
// the module hands it to the input side, so that the refusals read as users
// see them.
#pragma once

#include "platform/xml/xml_source.h"

namespace platform::testing {

inline constexpr XmlSourceLimit kSourceLimit{2u << 20, "月度申报数据的上限"};
inline constexpr std::size_t kMaxSourceBytes = kSourceLimit.max_bytes;

}  // namespace platform::testing
