#include "cli/messages.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/text/text.h"

namespace {

std::string U(const System::AnsiString& narrow) { return platform::Utf8FromAnsi(narrow.view()); }

TEST(MessagesTest, OneLanguageAtATimeWithTheArgumentsInPlace) {
  const System::AnsiString option = platform::AnsiFromUtf8("--输出");
  cli::SetLanguage(cli::Language::kEnglish);
  EXPECT_EQ(U(cli::Text(cli::Message::kUnknownOption, {option, "--out"})),
            "unknown option --输出 (did you mean --out?)");
  EXPECT_EQ(U(cli::Text(cli::Message::kExportUsage)).rfind("usage: sbrep export", 0), 0u);
  // A placeholder inside an argument (a path, say) is not expanded again.
  EXPECT_EQ(U(cli::Text(cli::Message::kUnknownOption, {"--a%2%1", "--out"})),
            "unknown option --a%2%1 (did you mean --out?)");
  cli::SetLanguage(cli::Language::kChinese);
  EXPECT_EQ(U(cli::Text(cli::Message::kUnknownOption, {option, "--out"})),
            "未知选项 --输出（是否要用 --out？）");
  EXPECT_EQ(U(cli::Text(cli::Message::kRegUsage)).rfind("用法：sbrep reg get", 0), 0u);
  cli::SetLanguage(cli::Language::kEnglish);
}

// A translation that drops or adds a placeholder would lose the option, path
// or reason the message is about in one language only.
TEST(MessagesTest, BothLanguagesTakeTheSameArguments) {
  const std::initializer_list<System::AnsiString> args = {"<1>", "<2>", "<3>"};
  for (int i = 0; i < static_cast<int>(cli::Message::kCount); ++i) {
    const auto message = static_cast<cli::Message>(i);
    cli::SetLanguage(cli::Language::kEnglish);
    const std::string english = U(cli::Text(message, args));
    if (!cli::HasChinese(message)) continue;  // in Chinese the module's own text stands
    cli::SetLanguage(cli::Language::kChinese);
    const std::string chinese = U(cli::Text(message, args));
    EXPECT_FALSE(english.empty()) << "message " << i;
    EXPECT_NE(english, chinese) << "message " << i;
    for (const char* arg : {"<1>", "<2>", "<3>"}) {
      EXPECT_EQ(english.find(arg) == std::string::npos, chinese.find(arg) == std::string::npos)
          << "message " << i << ", argument " << arg << ":\n"
          << english << "\n"
          << chinese;
    }
  }
  cli::SetLanguage(cli::Language::kEnglish);
}

TEST(MessagesTest, TheLocaleChoosesTheLanguage) {
  struct Case {
    const char* lc_all;
    const char* lc_messages;
    const char* lang;
    cli::Language expected;
  };
  const Case cases[] = {
      {"zh_CN.UTF-8", "", "", cli::Language::kChinese},
      {"", "", "zh_CN.GB18030", cli::Language::kChinese},
      {"C.UTF-8", "", "zh_CN.UTF-8", cli::Language::kEnglish},  // LC_ALL comes first
      {"", "en_US.UTF-8", "zh_CN.UTF-8", cli::Language::kEnglish},
      {"", "", "", cli::Language::kEnglish},
  };
  for (const Case& c : cases) {
    setenv("LC_ALL", c.lc_all, 1);
    setenv("LC_MESSAGES", c.lc_messages, 1);
    setenv("LANG", c.lang, 1);
    EXPECT_EQ(cli::LocaleLanguage(), c.expected)
        << c.lc_all << "|" << c.lc_messages << "|" << c.lang;
  }
  unsetenv("LC_ALL");
  unsetenv("LC_MESSAGES");
  unsetenv("LANG");
}

}  // namespace

// A Chinese sentence takes full-width punctuation: an ASCII comma, colon,
// semicolon, bracket or question mark next to a Chinese character is a slip.
TEST(MessagesTest, ChineseSentencesHaveFullWidthPunctuation) {
  cli::SetLanguage(cli::Language::kChinese);
  for (int i = 0; i < static_cast<int>(cli::Message::kCount); ++i) {
    const std::u16string text = platform::WideFromAnsi(
        cli::Text(static_cast<cli::Message>(i), {"<1>", "<2>", "<3>", "<4>"}).view());
    const auto chinese = [](char16_t c) { return c >= 0x4E00 && c <= 0x9FFF; };
    for (std::size_t j = 0; j < text.size(); ++j) {
      if (std::u16string_view(u",:;()?!").find(text[j]) == std::u16string_view::npos) continue;
      const bool before = j > 0 && chinese(text[j - 1]);
      const bool after = j + 1 < text.size() && chinese(text[j + 1]);
      EXPECT_FALSE(before || after)
          << "message " << i << " at " << j << ": " << platform::Utf8FromWide(text);
    }
  }
  cli::SetLanguage(cli::Language::kEnglish);
}

// What an argument would do to a terminal never reaches it through a message.
TEST(MessagesTest, ArgumentsCannotControlTheTerminal) {
  cli::SetLanguage(cli::Language::kEnglish);
  EXPECT_EQ(
      U(cli::Text(cli::Message::kValueNotOneOf, {"--statement", "balance|income", "\x1b[2J"})),
      "--statement takes balance|income, not \xEF\xBF\xBD[2J");
  EXPECT_EQ(U(cli::Text(cli::Message::kWordMissing, {platform::AnsiFromUtf8("a\u202Eb\u2067c")})),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD"
            "c is missing");
}
