#include "platform/text/text.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

// What only the native backend has: narrow text is GB18030, which holds every
// character. The conversions both backends share are in
// tests/contract/text_contract_test.cpp.
namespace platform {
namespace {

// The C library's converter, as the native build used it before it had tables
// of its own: a byte that begins no character (or begins one the target cannot
// hold) becomes one replacement, a sequence the end cuts short one replacement
// for all of it. The reference the module's conversions are held to.
std::string IconvConverted(const char* to, const char* from, std::string_view in,
                           std::string_view replacement) {
  const iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    ADD_FAILURE() << "no iconv from " << from << " to " << to;
    return {};
  }
  std::string out;
  std::string input(in);
  char* in_ptr = input.data();
  std::size_t in_left = input.size();
  while (in_left > 0) {
    char buffer[256];
    char* out_ptr = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left);
    const int error = errno;
    out.append(buffer, sizeof buffer - out_left);
    if (result != static_cast<std::size_t>(-1) || error == E2BIG) continue;
    out += replacement;
    const std::size_t skip = error == EILSEQ ? 1 : in_left;
    in_ptr += skip;
    in_left -= skip;
  }
  iconv_close(cd);
  return out;
}

std::string Utf8Of(char32_t c) {
  std::u16string wide;
  if (c < 0x10000) {
    wide += static_cast<char16_t>(c);
  } else {
    wide += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
    wide += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  }
  return Utf8FromWide(wide);
}

TEST(TextTest, NarrowTextConvertsAsTheCLibraryDoesForEveryCodePoint) {
  // Every code point but the surrogates, in blocks of 4096, both ways.
  for (char32_t block = 0; block <= 0x10FFFF; block += 0x1000) {
    std::string utf8;
    for (char32_t c = block; c < block + 0x1000 && c <= 0x10FFFF; ++c) {
      if (c < 0xD800 || c > 0xDFFF) utf8 += Utf8Of(c);
    }
    const std::string expected = IconvConverted("GB18030", "UTF-8", utf8, "?");
    const AnsiString narrow = AnsiFromUtf8(utf8);
    ASSERT_EQ(narrow.view(), expected) << "block U+" << std::hex << static_cast<unsigned>(block);
    ASSERT_EQ(Utf8FromAnsi(narrow.view()),
              IconvConverted("UTF-8", "GB18030", narrow.view(), "\xEF\xBF\xBD"))
        << "block U+" << std::hex << static_cast<unsigned>(block);
  }
}

TEST(TextTest, FaultyTextConvertsAsTheCLibraryDoes) {
  // Short sequences of the bytes where the rules of both encodings turn, alone,
  // followed by a letter, and at the end of the text.
  const unsigned char interesting[] = {0x00, 0x30, 0x39, 0x3A, 0x40, 0x7F, 0x80, 0x81, 0x84, 0x8F,
                                       0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF, 0xE0, 0xED,
                                       0xEF, 0xF0, 0xF4, 0xF5, 0xF8, 0xFB, 0xFC, 0xFD, 0xFE, 0xFF};
  std::vector<std::string> samples;
  for (const unsigned char a : interesting) {
    for (const unsigned char b : interesting) {
      for (const unsigned char c : interesting) {
        const std::string three{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)};
        samples.push_back(three);
        samples.push_back(three + "z");
        samples.push_back(three + "\x30");
        samples.push_back(std::string(three.substr(0, 2)));
      }
    }
  }
  // Every beginning of the longest forms, and of characters beyond U+10FFFF.
  for (const std::string_view longest :
       {"\xF8\x88\x80\x80\x80", "\xFC\x84\x80\x80\x80\x80", "\xF4\x90\x80\x80", "\xF7\xBF\xBF\xBF",
        "\x84\x31\xA4\x39", "\xE3\x32\x9A\x36"}) {
    for (std::size_t n = 1; n <= longest.size(); ++n) {
      samples.emplace_back(longest.substr(0, n));
      samples.push_back(std::string(longest.substr(0, n)) + "z");
    }
  }
  for (const std::string& bytes : samples) {
    EXPECT_EQ(AnsiFromUtf8(bytes).view(), IconvConverted("GB18030", "UTF-8", bytes, "?"))
        << testing::PrintToString(bytes);
    EXPECT_EQ(Utf8FromAnsi(bytes), IconvConverted("UTF-8", "GB18030", bytes, "\xEF\xBF\xBD"))
        << testing::PrintToString(bytes);
  }
}

// Round trips through every pair of encodings. Beyond code page 936, GB18030
// holds every character in four-byte sequences, so any file name survives.
TEST(TextTest, RoundTripsKeepEveryCharacter) {
  const std::u16string samples[] = {
      u"",
      u"YDCWBB_91110000_20247.XML",
      u"资产负债表 利润表补充资料 (期末数)",
      u"€ é Ä ñ ß",                  // € is two bytes in GB18030, the others four
      u"\U00020000\U0001F600 末尾",  // outside the BMP: surrogate pairs in UTF-16
      std::u16string(u"a\0b", 3),    // an embedded zero stays
  };
  for (const std::u16string& wide : samples) {
    SCOPED_TRACE(Utf8FromWide(wide));
    const AnsiString narrow = AnsiFromWide(wide);
    EXPECT_EQ(WideFromAnsi(narrow.view()), wide);
    const std::string utf8 = Utf8FromWide(wide);
    EXPECT_EQ(WideFromUtf8(utf8), wide);
    EXPECT_EQ(AnsiFromUtf8(utf8), narrow);
    EXPECT_EQ(Utf8FromAnsi(narrow.view()), utf8);
  }
  EXPECT_EQ(AnsiFromWide(u"€").view(), "\xA2\xE3");
  EXPECT_EQ(AnsiFromWide(u"\U00020000").view(), "\x95\x32\x82\x36");
  EXPECT_EQ(Utf8FromWide(u"中\U0001F600"), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
}

TEST(TextTest, LongTextConvertsWhole) {
  std::u16string wide;
  for (int i = 0; i < 20000; ++i) wide += u"表1";
  const AnsiString narrow = AnsiFromWide(wide);
  EXPECT_EQ(narrow.Length(), 3 * 20000);
  EXPECT_EQ(WideFromAnsi(narrow.view()), wide);
  EXPECT_EQ(WideFromUtf8(Utf8FromAnsi(narrow.view())), wide);
}

TEST(TextTest, MalformedNarrowTextBecomesReplacements) {
  EXPECT_EQ(WideFromAnsi("\xB1\xED\xFF\xB1\xED"), u"表\uFFFD表");
  EXPECT_EQ(WideFromAnsi("a\x81"), u"a\uFFFD");  // a lead byte at the end
  // A four-byte form broken off after two bytes: only its lead byte is lost.
  EXPECT_EQ(Utf8FromAnsi("\x81\x30zz"), std::string("\xEF\xBF\xBD") + "0zz");
}

}  // namespace
}  // namespace platform
