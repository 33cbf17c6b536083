// The user interface of the native shared library: the folder question is asked
// on the terminal, the information is printed. The terminal speaks UTF-8.
#include <cstdio>
#include <optional>
#include <string>

#include "platform/file_system/file_system.h"
#include "platform/text/text.h"
#include "platform/user_interface/terminal.h"
#include "platform/user_interface/user_interface.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

constexpr char kPrompt[] = "文件夹: ";

class ConsoleUserInterface : public UserInterface {
 public:
  // Without a terminal nobody can answer, and a script must not hang on a
  // question: that counts as a cancel.
  bool ChooseFolder(const AnsiString& instruction, AnsiString& folder) override {
    if (!StdinIsTerminal()) return false;
    std::fprintf(stderr, "%s\n%s", Utf8FromAnsi(instruction.view()).c_str(), kPrompt);
    std::fflush(stderr);
    const std::optional<std::string> line = ReadInputLine();
    if (!line || line->empty()) return false;
    const std::string& answer = *line;
    // A byte that is no UTF-8 would become '?' and name another folder.
    std::optional<AnsiString> narrow = AnsiFromUtf8Exactly(answer);
    if (!narrow) {
      throw Sysutils::Exception(AnsiFromUtf8("输入的文件夹“") + AnsiFromUtf8(answer) +
                                AnsiFromUtf8("”不是有效的 UTF-8 文本"));
    }
    folder = ChosenFolder(*narrow);
    return true;
  }

  void ShowInformation(const AnsiString& text) override {
    const std::string line = Utf8FromAnsi(text.view()) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }
};

}  // namespace

UserInterface& PlatformUserInterface() {
  static ConsoleUserInterface user_interface;
  return user_interface;
}

}  // namespace platform
