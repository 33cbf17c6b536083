#include "cli/text_table.h"

#include <gtest/gtest.h>

#include "cli/display_width.h"
#include "platform/text/text.h"

namespace cli {
namespace {

TEST(DisplayWidthTest, WideCharactersTakeTwoColumns) {
  struct Case {
    std::u16string text;
    int width;
  };
  const Case cases[] = {
      {u"", 0},
      {u"1234.50", 7},
      {u"货币资金", 8},
      {u"长期投资：", 10},  // the full-width colon is wide
      {u"流动资产:", 9},    // the ASCII one is not
      {u"所有者权益(或股东权益):", 23},
      {u"한국", 4},
      {u"ｶﾀｶﾅ", 4},                  // half-width katakana: one column each
      {u"e\u0301", 1},               // a combining accent takes no column
      {u"\U00020000", 2},            // a CJK ideograph beyond the BMP (a surrogate pair)
      {u"\xD800x", 2},               // a lone surrogate counts as one
      {u"a\tb", 2},                  // control characters take none
      {u"\U0001F680\U0001FA90", 4},  // emoji that terminals draw wide
      {u"\u231A\u2614", 4},          // ... in the BMP too
      {u"\u2603", 1},                // a snowman is drawn narrow
      {u"a\u202Eb\u2066", 2},        // format characters take none
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DisplayWidth(c.text), c.width) << platform::Utf8FromWide(c.text);
  }
}

// What would act on the terminal is shown as U+FFFD; the rest stays.
TEST(DisplayWidthTest, PrintableReplacesControlsAndFormatCharacters) {
  EXPECT_EQ(Printable(u"a\x1b[2J\u009B\u202E\u2067\u00AD\u2028\U000E0001b"),
            u"a\uFFFD[2J\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFDb");
  EXPECT_EQ(Printable(u"货币\U0001F680 e\u0301"), u"货币\U0001F680 e\u0301");
  EXPECT_EQ(PrintableLines(u"one\ntwo\r"), u"one\ntwo\uFFFD");
}

std::string Joined(const std::vector<std::u16string>& lines) {
  std::string text;
  for (const std::u16string& line : lines) text += platform::Utf8FromWide(line) + "\n";
  return text;
}

TEST(TextTableTest, AlignsByDisplayWidthWithHeadingsOnTheirOwnLines) {
  TextTable table({{u"项目", Align::kLeft}, {u"行次", Align::kRight}, {u"期末数", Align::kRight}});
  table.AddHeading(u"流动资产:  ");
  table.AddRow({u"货币资金", u"1", u"383208.95"});
  table.AddRow({u"Cash", u"10", u"-1.5"});
  table.AddRow({u"", u"", u""});
  table.AddHeading(u"一个比所有列都宽的标题不会拉宽列");
  table.AddRow({u"存货"});
  EXPECT_EQ(Joined(table.Render(false)),
            "项目      行次     期末数\n"
            "--------  ----  ---------\n"
            "流动资产:\n"
            "货币资金     1  383208.95\n"
            "Cash        10       -1.5\n"
            "\n"
            "一个比所有列都宽的标题不会拉宽列\n"
            "存货\n");
}

TEST(TextTableTest, AttributesOnlyWhenAskedAndNoControlCharacterFromAValue) {
  TextTable table({{u"项目", Align::kLeft}, {u"期末数", Align::kRight}});
  table.AddHeading(u"资产\x1b[2J");
  table.AddRow({u"a\nb", u"1\x9b"});
  const std::string plain = Joined(table.Render(false));
  EXPECT_EQ(plain,
            "项目  期末数\n"
            "----  ------\n"
            "资产\uFFFD[2J\n"
            "a\uFFFDb       1\uFFFD\n");
  const std::string bold = Joined(table.Render(true));
  EXPECT_EQ(bold,
            "\x1b[1m项目  期末数\x1b[0m\n"
            "----  ------\n"
            "\x1b[1m资产\uFFFD[2J\x1b[0m\n"
            "a\uFFFDb       1\uFFFD\n");
}

}  // namespace
}  // namespace cli
