// A user interface for tests: answers the folder question from a script and
// records what it was asked and shown.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/text/text.h"
#include "platform/user_interface/user_interface.h"

namespace platform::testing {

// Answers the folder question from a script and records what it was asked.
class ScriptedUserInterface : public UserInterface {
 public:
  std::optional<std::string> folder;  // nothing: the user cancels
  int folder_questions = 0;
  std::string last_instruction;       // as UTF-8
  std::vector<std::string> messages;  // as UTF-8

  bool ChooseFolder(const System::AnsiString& instruction, System::AnsiString& chosen) override {
    ++folder_questions;
    last_instruction = Utf8FromAnsi(instruction.view());
    if (!folder) return false;
    chosen = AnsiFromUtf8(*folder);
    return true;
  }
  void ShowInformation(const System::AnsiString& text) override {
    messages.push_back(Utf8FromAnsi(text.view()));
  }
};

}  // namespace platform::testing
