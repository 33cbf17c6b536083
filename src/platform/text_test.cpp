#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// What only the native backend has: narrow text is GB18030, which holds every
// character. The conversions both backends share are in
// tests/contract/text_contract_test.cpp.
namespace platform {
namespace {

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
