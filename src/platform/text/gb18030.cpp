/*
 * Converts single characters between GB18030 bytes and code points. Two-byte sequences are looked
 * up in a flat table by lead and trail; four-byte ones are turned into a linear index, which is
 * searched for in runs up to U+FFFF and shifted by a constant beyond it. The tables for encoding
 * are derived from the decoding tables at compile time, so the two directions cannot drift apart.
 * Everything shared is constant, and calls depend on no earlier call.
 */
#include "platform/text/gb18030.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>

namespace platform {
namespace {

// Consecutive four-byte indexes that map to consecutive code points, so one offset added to both
// starts converts either way.
struct FourByteRun {
  std::uint32_t first_index;
  std::uint32_t length;
  std::uint32_t first_code_point;
};

#include "platform/text/gb18030_table.inc"

// Trails run from 0x40 to 0x7E (63) and from 0x80 to 0xFE (127); 0x7F is left out.
constexpr std::uint32_t kTrailsPerLead = 190;
// The linear index of 0x90308130, the first four-byte sequence of U+10000.
constexpr std::uint32_t kSupplementaryIndex = 189000;

constexpr std::size_t kFourByteRuns = std::size(kFourByte);

// The two-byte sequence (lead << 8 | trail) of every BMP character that has
// one, 0 for the others: the decoder's table turned round, once, by the compiler.
constexpr std::array<std::uint16_t, 0x10000> kTwoByteOf = [] {
  std::array<std::uint16_t, 0x10000> sequence{};
  for (std::uint32_t i = 0; i < std::size(kTwoByte); ++i) {
    const std::uint32_t code_point = kTwoByte[i];
    // Zero marks an undefined sequence, and a code point above 0xFFFF would fall outside the
    // array.
    if (code_point == 0 || code_point > 0xFFFF) continue;
    const std::uint32_t lead = 0x81 + i / kTrailsPerLead;
    const std::uint32_t offset = i % kTrailsPerLead;
    // Steps over 0x7F: offset 62 gives trail 0x7E, offset 63 gives 0x80.
    const std::uint32_t trail = offset < 0x3F ? 0x40 + offset : 0x41 + offset;
    sequence[code_point] = static_cast<std::uint16_t>(lead << 8 | trail);
  }
  return sequence;
}();

// The few characters beyond the BMP with a two-byte sequence, as {code point,
// sequence}.
struct SupplementaryTwoByte {
  std::uint32_t code_point;
  std::uint16_t sequence;
};
// Counted in a pass of its own because the array's size must be a constant before it can be
// filled.
constexpr std::size_t kSupplementaryTwoByteCount = [] {
  std::size_t count = 0;
  for (const std::uint32_t code_point : kTwoByte) count += code_point > 0xFFFF;
  return count;
}();
constexpr std::array<SupplementaryTwoByte, kSupplementaryTwoByteCount> kSupplementaryTwoByte = [] {
  std::array<SupplementaryTwoByte, kSupplementaryTwoByteCount> found{};
  std::size_t n = 0;
  for (std::uint32_t i = 0; i < std::size(kTwoByte); ++i) {
    if (kTwoByte[i] <= 0xFFFF) continue;
    const std::uint32_t offset = i % kTrailsPerLead;
    found[n++] = {kTwoByte[i],
                  static_cast<std::uint16_t>((0x81 + i / kTrailsPerLead) << 8 |
                                             (offset < 0x3F ? 0x40 + offset : 0x41 + offset))};
  }
  return found;
}();

// The four-byte runs in the order of their code points, for the way back.
constexpr std::array<FourByteRun, kFourByteRuns> kFourByteByCodePoint = [] {
  std::array<FourByteRun, kFourByteRuns> runs{};
  for (std::size_t i = 0; i < kFourByteRuns; ++i) runs[i] = kFourByte[i];
  std::sort(runs.begin(), runs.end(), [](const FourByteRun& a, const FourByteRun& b) {
    return a.first_code_point < b.first_code_point;
  });
  return runs;
}();

// Writes the index as mixed-radix digits, the inverse of the sum in FourByte. The last byte counts
// 10 values, the third 126 and the second 10, hence 1260 and 12600. Index 189000 gives 15, 0, 0,
// 0, which is 0x90308130.
void AppendFourByte(std::string& out, std::uint32_t index) {
  out += static_cast<char>(0x81 + index / 12600);
  out += static_cast<char>(0x30 + index / 1260 % 10);
  out += static_cast<char>(0x81 + index / 10 % 126);
  out += static_cast<char>(0x30 + index % 10);
}

unsigned Byte(std::string_view bytes, std::size_t i) {
  return static_cast<unsigned char>(bytes[i]);
}

// The caller has already checked that the first byte is 0x81 to 0xFE and the second a digit; only
// length and the last two bytes are checked here. 0x95328236 gives index 254536, which is 65536
// past kSupplementaryIndex, so U+20000.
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
  // Runs may leave gaps between them; an index in a gap is undefined.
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
  // Trails above 0x7F move down by one to close the gap. For 0xB1ED this is 48 * 190 + 173 - 1 =
  // 9292.
  const std::uint32_t code_point =
      kTwoByte[(lead - 0x81) * kTrailsPerLead + (trail - 0x40) - (trail > 0x7F ? 1 : 0)];
  if (code_point == 0) return {};
  return {code_point, 2};
}

}  // namespace platform

namespace platform {

bool EndsInsideGb18030Sequence(std::string_view bytes) {
  if (bytes.empty() || bytes.size() >= 4) return false;
  const unsigned lead = Byte(bytes, 0);
  if (lead < 0x81 || lead > 0xFE) return false;
  if (bytes.size() == 1) return true;
  const unsigned second = Byte(bytes, 1);
  // Any other second byte means a two-byte form, which is not cut short.
  return second >= 0x30 && second <= 0x39;
}

bool AppendGb18030(std::string& out, char32_t code_point) {
  const std::uint32_t c = code_point;
  if (c < 0x80) {
    out += static_cast<char>(c);
    return true;
  }
  if (c <= 0xFFFF) {
    if (const std::uint16_t two = kTwoByteOf[c]; two != 0) {
      out += static_cast<char>(two >> 8);
      out += static_cast<char>(two & 0xFF);
      return true;
    }
    // The last run that starts at or before the code point.
    const auto* run = std::upper_bound(
        kFourByteByCodePoint.begin(), kFourByteByCodePoint.end(), c,
        [](std::uint32_t cp, const FourByteRun& r) { return cp < r.first_code_point; });
    if (run == kFourByteByCodePoint.begin()) return false;
    --run;
    if (c - run->first_code_point >= run->length) return false;
    AppendFourByte(out, run->first_index + (c - run->first_code_point));
    return true;
  }
  if (c > 0x10FFFF) return false;
  // This must come before the four-byte formula, which would accept these characters too and give
  // them the longer form.
  for (const SupplementaryTwoByte& two : kSupplementaryTwoByte) {
    if (two.code_point == c) {
      out += static_cast<char>(two.sequence >> 8);
      out += static_cast<char>(two.sequence & 0xFF);
      return true;
    }
  }
  AppendFourByte(out, kSupplementaryIndex + (c - 0x10000));
  return true;
}

}  // namespace platform
