#include "cli/options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "cli/messages.h"
#include "platform/text/text.h"

namespace {

std::string U(const System::AnsiString& narrow) { return platform::Utf8FromAnsi(narrow.view()); }

// "did you mean" only where a slip of a key or an abbreviation explains the
// word; the nearest of unrelated words is no help.
TEST(OptionsTest, HintsOnlyForNearWords) {
  cli::SetLanguage(cli::Language::kEnglish);
  const std::vector<std::string_view> known = {"--out",     "--name",           "--code",
                                               "--period",  "--namespace-base", "--registry",
                                               "--dry-run", "--no-clobber",     "--help"};
  struct Case {
    const char* word;
    const char* message;
  };
  for (const Case& c : {
           Case{"--ou", "unknown option --ou (did you mean --out?)"},
           Case{"--nmae", "unknown option --nmae (did you mean --name?)"},
           Case{"--regsitry", "unknown option --regsitry (did you mean --registry?)"},
           Case{"--namespace", "unknown option --namespace (did you mean --namespace-base?)"},
           Case{"--force", "unknown option --force"},
           Case{"--x", "unknown option --x"},
           Case{"--verbose", "unknown option --verbose"},
       }) {
    EXPECT_EQ(U(cli::UnknownWord(cli::Message::kUnknownOption, cli::Message::kUnknownOptionNoHint,
                                 c.word, known)),
              c.message);
  }
}

// The usage text of each command names exactly the options of its entry in the
// table, with their short forms: the usage cannot promise what the parser
// refuses, nor hide what it takes.
TEST(OptionsTest, EachUsageListsItsCommandsOptions) {
  for (cli::Language language : {cli::Language::kEnglish, cli::Language::kChinese}) {
    cli::SetLanguage(language);
    for (const cli::CommandSpec& command : cli::Commands()) {
      const std::string usage = U(cli::Text(command.usage));
      std::set<std::string> in_usage;
      for (std::size_t at = usage.find("--"); at != std::string::npos;
           at = usage.find("--", at + 2)) {
        std::size_t end = at + 2;
        while (end < usage.size() &&
               (std::isalnum(static_cast<unsigned char>(usage[end])) || usage[end] == '-')) {
          ++end;
        }
        if (end > at + 2) in_usage.insert(usage.substr(at, end - at));
      }
      std::set<std::string> in_table;
      for (const cli::OptionSpec& option : command.options) {
        in_table.insert(std::string(option.name));
        if (option.short_name != 0) {
          const std::string both =
              std::string("-") + option.short_name + ", " + std::string(option.name);
          EXPECT_NE(usage.find(both), std::string::npos) << command.name << ": " << both;
        }
      }
      EXPECT_EQ(in_usage, in_table) << command.name;
    }
  }
  cli::SetLanguage(cli::Language::kEnglish);
}

}  // namespace
