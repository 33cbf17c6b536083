#include "cli/messages.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/text.h"

namespace {

std::string U(const System::AnsiString& narrow) { return platform::Utf8FromAnsi(narrow.view()); }

TEST(MessagesTest, NearestNamesWhatAMistypedWordMeant) {
  const std::vector<std::string_view> options = {
      "--out", "--name", "--code", "--period", "--registry", "--help", "--namespace-base"};
  struct Case {
    const char* word;
    const char* nearest;
  };
  for (const Case& c :
       {Case{"--ou", "--out"}, Case{"--nmae", "--name"}, Case{"--perod", "--period"},
        Case{"--namespace", "--namespace-base"}, Case{"--regsitry", "--registry"},
        Case{"", "--out"}, Case{"--cod", "--code"}}) {
    EXPECT_EQ(cli::Nearest(c.word, options), c.nearest) << c.word;
  }
}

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
            "未知选项 --输出 (是否要用 --out?)");
  EXPECT_EQ(U(cli::Text(cli::Message::kRegUsage)).rfind("用法: sbrep reg get", 0), 0u);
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
