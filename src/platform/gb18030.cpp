/*
 * Decodes the character at the front of a GB18030 string into its code point and byte length;
 * invalid or truncated input gives a default result. The second byte decides the form: a digit
 * leads to four-byte arithmetic and a search over runs, anything else to the two-byte table.
 */
#include "platform/gb18030.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace platform {
namespace {

struct FourByteRun {
  std::uint32_t first_index;
  std::uint32_t length;
  std::uint32_t first_code_point;
};

#include "platform/gb18030_table.inc"

constexpr std::uint32_t kTrailsPerLead = 190;
// The linear index of 0x90308130, the first four-byte sequence of U+10000.
constexpr std::uint32_t kSupplementaryIndex = 189000;

unsigned Byte(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// The caller has already checked the first two bytes; otherwise the unsigned subtractions below
// could wrap.
Gb18030Character FourByte(std::string_view bytes) {
  if (bytes.size() < 4) return {};
  const unsigned b1 = Byte(bytes, 0), b2 = Byte(bytes, 1), b3 = Byte(bytes, 2), b4 = Byte(bytes, 3);
  if (b3 < 0x81 || b3 > 0xFE || b4 < 0x30 || b4 > 0x39) return {};
  const std::uint32_t index =
      (((b1 - 0x81) * 10 + (b2 - 0x30)) * 126 + (b3 - 0x81)) * 10 + (b4 - 0x30);
  if (index >= kSupplementaryIndex) {
    const std::uint32_t code_point = index - kSupplementaryIndex + 0x10000;
    if (code_point > 0x10FFFF) return {};
    return {code_point, 4};
  }
  // The last run that starts at or before the index.
  const auto* run =
      std::upper_bound(std::begin(kFourByte), std::end(kFourByte), index,
                       [](std::uint32_t i, const FourByteRun& r) { return i < r.first_index; });
  if (run == std::begin(kFourByte)) return {};
  --run;
  // The index falls into a gap after the run, where nothing is mapped.
  if (index - run->first_index >= run->length) return {};
  return {run->first_code_point + (index - run->first_index), 4};
}

}  // namespace

Gb18030Character DecodeGb18030(std::string_view bytes) {
  if (bytes.empty()) return {};
  const unsigned lead = Byte(bytes, 0);
  if (lead < 0x80) return {lead, 1};
  if (lead == 0x80 || lead == 0xFF || bytes.size() < 2) return {};
  const unsigned trail = Byte(bytes, 1);
  if (trail >= 0x30 && trail <= 0x39) return FourByte(bytes);
  if (trail < 0x40 || trail == 0x7F || trail == 0xFF) return {};
  // Trail 0x7F is unused, so later ones move down by one: 0x7E gives 62, 0x80 gives 63 and 0xFE
  // gives 189.
  const std::uint32_t code_point =
      kTwoByte[(lead - 0x81) * kTrailsPerLead + (trail - 0x40) - (trail > 0x7F ? 1 : 0)];
  if (code_point == 0) return {};
  return {code_point, 2};
}

}  // namespace platform
