// The user interface of the native shared library: the folder question is asked
// on the terminal, the information is printed. The terminal speaks UTF-8.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "platform/text.h"
#include "platform/user_interface.h"

namespace platform {
namespace {

constexpr char kPrompt[] = "文件夹: ";

class ConsoleUserInterface : public UserInterface {
 public:
  // Without a terminal nobody can answer, and a script must not hang on a
  // question: that counts as a cancel.
  bool ChooseFolder(const AnsiString& instruction, AnsiString& folder) override {
    if (!isatty(STDIN_FILENO)) return false;
    std::cerr << Utf8FromAnsi(instruction.view()) << '\n' << kPrompt << std::flush;
    std::string answer;
    if (!std::getline(std::cin, answer)) return false;
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    if (answer.empty()) return false;
    while (answer.size() > 1 && answer.back() == '/') answer.pop_back();
    // The dialog this stands in for answers with a full path.
    if (answer.front() != '/') {
      const std::unique_ptr<char, decltype(&std::free)> cwd(getcwd(nullptr, 0), &std::free);
      if (cwd) {
        const std::string base = cwd.get();
        answer = answer == "." ? base : base + (base == "/" ? "" : "/") + answer;
      }
    }
    folder = AnsiFromUtf8(answer);
    return true;
  }

  void ShowInformation(const AnsiString& text) override {
    std::cout << Utf8FromAnsi(text.view()) << '\n' << std::flush;
  }
};

}  // namespace

UserInterface& PlatformUserInterface() {
  static ConsoleUserInterface user_interface;
  return user_interface;
}

}  // namespace platform
