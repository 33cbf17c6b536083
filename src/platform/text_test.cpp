#include "platform/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace platform {
namespace {

// The failure text of the entry point, as code page 936 holds it.
constexpr std::string_view kNoStatementsFileUtf8 = "没有生成资产负债表、利润表文件！";
constexpr std::string_view kNoStatementsFileGb =
    "\xC3\xBB\xD3\xD0\xC9\xFA\xB3\xC9\xD7\xCA\xB2\xFA\xB8\xBA\xD5\xAE"
    "\xB1\xED\xA1\xA2\xC0\xFB\xC8\xF3\xB1\xED\xCE\xC4\xBC\xFE\xA3\xA1";

TEST(TextTest, ChineseTextHasTheCodePage936Bytes) {
  const AnsiString narrow = AnsiFromUtf8(kNoStatementsFileUtf8);
  EXPECT_EQ(narrow.view(), kNoStatementsFileGb);
  ASSERT_EQ(narrow.Length(), 32);
  EXPECT_EQ(narrow.c_str()[32], '\0');  // 33 bytes with the terminating zero
  EXPECT_EQ(Utf8FromAnsi(kNoStatementsFileGb), kNoStatementsFileUtf8);
  EXPECT_EQ(AnsiFromWide(u"没有生成资产负债表、利润表文件！").view(), kNoStatementsFileGb);
  EXPECT_EQ(WideFromAnsi(kNoStatementsFileGb), u"没有生成资产负债表、利润表文件！");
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

struct MalformedUtf8 {
  std::string_view utf8;
  std::u16string_view wide;
};

TEST(TextTest, MalformedUtf8BecomesReplacementCharacters) {
  const MalformedUtf8 cases[] = {
      {"a\x80z", u"a\uFFFDz"},                            // a lone continuation byte
      {"a\xE4\xB8", u"a\uFFFD"},                          // cut off at the end
      {"\xE4\xB8z", u"\uFFFDz"},                          // cut off before an ASCII byte
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // well-formed, for contrast
  };
  for (const MalformedUtf8& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.utf8)));
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide);
  }
  EXPECT_EQ(AnsiFromUtf8("a\xFFz").view(), "a?z");
  EXPECT_EQ(AnsiFromUtf8("\xE4\xB8").view(), "?");
}

TEST(TextTest, AppendingKeepsWhatIsThere) {
  std::string utf8 = "前";
  AppendUtf8FromWide(utf8, u"表 & 1");
  EXPECT_EQ(utf8, "前表 & 1");
  std::u16string wide = u"前";
  AppendWideFromUtf8(wide, "表\x80z");
  EXPECT_EQ(wide, u"前表\uFFFDz");
}

TEST(TextTest, LoneSurrogatesBecomeReplacements) {
  const std::u16string lone_high = u"a" + std::u16string(1, u'\xD800') + u"b";
  const std::u16string lone_low = std::u16string(1, u'\xDC00') + u"表";
  EXPECT_EQ(Utf8FromWide(lone_high),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf8FromWide(lone_low), "\xEF\xBF\xBD\xE8\xA1\xA8");
  EXPECT_EQ(AnsiFromWide(lone_high).view(), "a?b");
  EXPECT_EQ(AnsiFromWide(lone_low).view(), "?\xB1\xED");
  EXPECT_EQ(AnsiFromWide(std::u16string(1, u'\xD800')).view(), "?");
}

TEST(TextTest, MalformedNarrowTextBecomesReplacements) {
  EXPECT_EQ(WideFromAnsi("\xB1\xED\xFF\xB1\xED"), u"表\uFFFD表");
  EXPECT_EQ(WideFromAnsi("a\x81"), u"a\uFFFD");  // a lead byte at the end
  // A four-byte form broken off after two bytes: only its lead byte is lost.
  EXPECT_EQ(Utf8FromAnsi("\x81\x30zz"), std::string("\xEF\xBF\xBD") + "0zz");
}

}  // namespace
}  // namespace platform
