// The text conversions' contract, held by both backends (the module's GB18030
// tables natively, the Win32 code page functions under Wine): wide and UTF-8
// text alike everywhere,
// and the module's own Chinese texts with the same code page 936 bytes. What
// lies beyond code page 936 differs by design (GB18030 natively holds every
// character) and is tested beside each backend.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/text/text.h"

namespace contract {
namespace {

using namespace platform;

// The failure text of the entry point, as code page 936 holds it.
constexpr std::string_view kNoStatementsFileUtf8 = "没有生成资产负债表、利润表文件！";
constexpr std::string_view kNoStatementsFileGb =
    "\xC3\xBB\xD3\xD0\xC9\xFA\xB3\xC9\xD7\xCA\xB2\xFA\xB8\xBA\xD5\xAE"
    "\xB1\xED\xA1\xA2\xC0\xFB\xC8\xF3\xB1\xED\xCE\xC4\xBC\xFE\xA3\xA1";

TEST(TextContract, ChineseTextHasTheCodePage936Bytes) {
  const AnsiString narrow = AnsiFromUtf8(kNoStatementsFileUtf8);
  EXPECT_EQ(narrow.view(), kNoStatementsFileGb);
  ASSERT_EQ(narrow.Length(), 32);
  EXPECT_EQ(narrow.c_str()[32], '\0');  // 33 bytes with the terminating zero
  EXPECT_EQ(Utf8FromAnsi(kNoStatementsFileGb), kNoStatementsFileUtf8);
  EXPECT_EQ(AnsiFromWide(u"没有生成资产负债表、利润表文件！").view(), kNoStatementsFileGb);
  EXPECT_EQ(WideFromAnsi(kNoStatementsFileGb), u"没有生成资产负债表、利润表文件！");
}

TEST(TextContract, WideAndUtf8RoundTripEveryPlane) {
  const std::u16string samples[] = {
      u"",
      u"YDCWBB_91110000_20247.XML",
      u"资产负债表 利润表补充资料 (期末数)",
      u"€ é Ä ñ ß",
      u"\U00020000\U0001F600 末尾",  // outside the BMP: surrogate pairs in UTF-16
      std::u16string(u"a\0b", 3),    // an embedded zero stays
  };
  for (const std::u16string& wide : samples) {
    const std::string utf8 = Utf8FromWide(wide);
    EXPECT_EQ(WideFromUtf8(utf8), wide) << utf8;
  }
  EXPECT_EQ(Utf8FromWide(u"中\U0001F600"), "\xE4\xB8\xAD\xF0\x9F\x98\x80");
  std::u16string long_text;
  for (int i = 0; i < 20000; ++i) long_text += u"表1";
  EXPECT_EQ(WideFromUtf8(Utf8FromWide(long_text)), long_text);
  EXPECT_EQ(WideFromAnsi(AnsiFromWide(long_text).view()), long_text);
}

TEST(TextContract, MalformedUtf8BecomesReplacementCharacters) {
  struct Case {
    std::string_view utf8;
    std::u16string_view wide;
  };
  const Case cases[] = {
      {"a\x80z", u"a\uFFFDz"},                            // a lone continuation byte
      {"a\xE4\xB8", u"a\uFFFD"},                          // cut off at the end
      {"\xE4\xB8z", u"\uFFFDz"},                          // cut off before an ASCII byte
      {"a\xC3(b", u"a\uFFFD(b"},                          // cut off before another
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong '/'
      {"\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},            // overlong, three bytes
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xFF\xFE", u"\uFFFD\uFFFD"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},  // well-formed, for contrast
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WideFromUtf8(c.utf8), c.wide) << testing::PrintToString(std::string(c.utf8));
  }
  EXPECT_EQ(AnsiFromUtf8("a\xFFz").view(), "a?z");
}

TEST(TextContract, LoneSurrogatesAndUnmappableBytesBecomeReplacements) {
  const std::u16string lone_high = u"a" + std::u16string(1, u'\xD800') + u"b";
  const std::u16string lone_low = std::u16string(1, u'\xDC00') + u"表";
  EXPECT_EQ(Utf8FromWide(lone_high),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf8FromWide(lone_low), "\xEF\xBF\xBD\xE8\xA1\xA8");
  EXPECT_EQ(AnsiFromWide(lone_high).view(), "a?b");
  EXPECT_EQ(AnsiFromWide(lone_low).view(), "?\xB1\xED");
  EXPECT_EQ(WideFromAnsi("a\x81"), u"a\uFFFD");  // a lead byte at the end
}

TEST(TextContract, AppendingKeepsWhatIsThere) {
  std::string utf8 = "前";
  AppendUtf8FromWide(utf8, u"表 & 1");
  EXPECT_EQ(utf8, "前表 & 1");
  std::u16string wide = u"前";
  AppendWideFromUtf8(wide, "表\x80z");
  EXPECT_EQ(wide, u"前表\uFFFDz");
}

}  // namespace
}  // namespace contract
