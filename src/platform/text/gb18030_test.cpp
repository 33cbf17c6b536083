/*
 * Checks the decoder against the C library's iconv. One test feeds both the same byte sequences
 * and compares the results, another lets iconv encode each supplementary code point and decodes
 * the bytes back, and a last one uses fixed cases for cut or stray input. Each iconv test asserts
 * that its converter opened before using it, since a failed iconv_open leaves no usable
 * descriptor.
 */
#include "platform/text/gb18030.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>
#include <string>

namespace platform {
namespace {

// The C library's converter, the reference the decoder's tables come from.
class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Iconv() {
    if (ok()) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // The converted bytes of `in` as a whole, or nothing when any of it fails.
  bool Convert(const std::string& in, std::string& out) {
    // Returns the descriptor to its initial state, so that a sequence refused earlier cannot
    // affect this one.
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    std::string input = in;
    // 64 bytes are ample for the single characters converted here; output that did not fit would
    // make iconv fail and count as a refusal.
    out.assign(64, '\0');
    char* in_ptr = input.data();
    std::size_t in_left = input.size();
    char* out_ptr = out.data();
    std::size_t out_left = out.size();
    if (iconv(cd_, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1) ||
        in_left != 0) {
      return false;
    }
    out.resize(out.size() - out_left);
    return true;
  }

 private:
  iconv_t cd_;
};

// Least significant byte first, to match the UTF-32LE that the encoder is opened with. Naming the
// byte order also keeps a byte order mark out of the converted text.
std::string Utf32(char32_t c) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((c >> (8 * i)) & 0xFF);
  return s;
}

// What iconv decodes `bytes` to: one code point, or 0 when it refuses them.
char32_t Reference(Iconv& decoder, const std::string& bytes) {
  std::string out;
  // Exactly four bytes are one code point; input that decoded to two characters would give eight
  // and count as refused. Zero can stand for refusal because no test passes a NUL byte here.
  if (!decoder.Convert(bytes, out) || out.size() != 4) return 0;
  char32_t c = 0;
  for (int i = 3; i >= 0; --i) c = (c << 8) | static_cast<unsigned char>(out[i]);
  return c;
}

void ExpectSameAsIconv(Iconv& decoder, const std::string& bytes, int& mismatches) {
  const char32_t expected = Reference(decoder, bytes);
  const Gb18030Character got = DecodeGb18030(bytes);
  const bool same =
      expected == 0 ? got.length == 0 : got.length == bytes.size() && got.code_point == expected;
  // All mismatches are counted but only the first ten are printed, so a broken table does not
  // flood the log.
  if (!same && ++mismatches <= 10) {
    std::string hex;
    for (const unsigned char b : bytes) hex += " " + std::to_string(b);
    ADD_FAILURE() << "bytes" << hex << ": iconv " << std::hex
                  << static_cast<std::uint32_t>(expected) << ", ours "
                  << static_cast<std::uint32_t>(got.code_point) << " length " << got.length;
  }
}

TEST(Gb18030, EveryTwoByteAndBmpFourByteSequenceDecodesAsIconvDoes) {
  Iconv decoder("UTF-32LE", "GB18030");
  ASSERT_TRUE(decoder.ok());
  int mismatches = 0;
  for (unsigned lead = 0x81; lead <= 0xFE; ++lead) {
    // The range includes 0x7F, which is no valid trail, so the refusal is compared as well.
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      ExpectSameAsIconv(decoder, {static_cast<char>(lead), static_cast<char>(trail)}, mismatches);
    }
  }
  // 0x81308130 to 0x8439FE39: the four-byte part of the Basic Multilingual
  // Plane, and beyond it, up to 0x8F, sequences that are undefined.
  for (unsigned b1 = 0x81; b1 <= 0x8F; ++b1) {
    // Each first byte covers 10 * 126 * 10 = 12600 sequences; fifteen of them make 189000, every
    // index below that of U+10000.
    for (unsigned b2 = 0x30; b2 <= 0x39; ++b2) {
      for (unsigned b3 = 0x81; b3 <= 0xFE; ++b3) {
        for (unsigned b4 = 0x30; b4 <= 0x39; ++b4) {
          ExpectSameAsIconv(decoder,
                            {static_cast<char>(b1), static_cast<char>(b2), static_cast<char>(b3),
                             static_cast<char>(b4)},
                            mismatches);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(Gb18030, EverySupplementaryCodePointComesBack) {
  Iconv encoder("GB18030", "UTF-32LE");
  ASSERT_TRUE(encoder.ok());
  for (char32_t c = 0x10000; c <= 0x10FFFF; ++c) {
    std::string bytes;
    ASSERT_TRUE(encoder.Convert(Utf32(c), bytes)) << std::hex << static_cast<std::uint32_t>(c);
    const Gb18030Character got = DecodeGb18030(bytes);
    // The length must match too, or a decoder that consumed too few bytes would pass.
    if (got.code_point != c || got.length != bytes.size())
      FAIL() << std::hex << static_cast<std::uint32_t>(c);
  }
  // (A few, U+20087 say, have a two-byte sequence.) Past U+10FFFF (0xE3329A35)
  // nothing is defined.
  EXPECT_EQ(DecodeGb18030("\xE3\x32\x9A\x36").length, 0u);
  // The highest four-byte sequence there is, with index 1587599, far past the last code point.
  EXPECT_EQ(DecodeGb18030("\xFE\x39\xFE\x39").length, 0u);
}

TEST(Gb18030, RefusesCutAndStrayBytes) {
  struct Case {
    std::string_view bytes;
    std::size_t length;
  };
  // After the single bytes come a trail of 0x7F or 0xFF, four-byte forms cut after two and three
  // bytes, and ones whose third or fourth byte is out of range. The last two rows are complete
  // characters.
  const Case cases[] = {
      {"", 0},
      {"A", 1},
      {"\x80", 0},
      {"\xFF", 0},
      {"\xB1", 0},
      {"\xB1\x7F", 0},
      {"\xB1\xFF", 0},
      {"\x81\x30", 0},
      {"\x81\x30\x81", 0},
      {"\x81\x30\x20\x30", 0},
      {"\x81\x30\x81\x3A", 0},
      {"\xB1\xED", 2},
      {"\x81\x30\x81\x30", 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeGb18030(c.bytes).length, c.length) << c.bytes.size();
  }
  EXPECT_EQ(static_cast<std::uint32_t>(DecodeGb18030("\xB1\xED").code_point), 0x8868u);
  EXPECT_EQ(static_cast<std::uint32_t>(DecodeGb18030("\x95\x32\x82\x36").code_point), 0x20000u);
}

}  // namespace
}  // namespace platform
