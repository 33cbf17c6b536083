// What tests may ask of failure_text.h besides its renderings. Only tests
// include this header.
#pragma once

#include <string_view>
#include <vector>

namespace cli {

// Every code the tool renders, for the tests that hold each to both languages.
std::vector<std::string_view> RenderedCodes();

}  // namespace cli
