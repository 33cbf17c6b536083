/*
 * Runs the character scan over a table of accepted texts, forbidden characters and broken
 * surrogate pairs.
 */
#include "writer/setting_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace writer {
namespace {

TEST(SettingText, FindsTheFirstCharacterXmlCannotHold) {
  struct Case {
    std::u16string value;
    std::optional<char32_t> expected;
  } cases[] = {
      {u"\t\n\r 华信\u007F\u0085\uFFFD\U0001F600", std::nullopt},
      {std::u16string(u"a\0", 2), 0x0},
      {u"a\u001Fb\u0001", 0x1F},
      {u"\uFFFF", 0xFFFF},
      {std::u16string(u"a") + char16_t(0xD83D), 0xD83D},           // high surrogate at the end
      {std::u16string(u"a") + char16_t(0xD83D) + u"b", 0xD83D},    // high surrogate, no partner
      {std::u16string(u"\U0001F600") + char16_t(0xDE00), 0xDE00},  // low surrogate alone
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstNonXmlCharacter(c.value), c.expected)
        << "case with " << c.value.size() << " units";
  }
}

}  // namespace
}  // namespace writer
