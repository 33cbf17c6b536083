// The two pieces of user interface the module has: the folder-browse dialog and
// the information message box.
#pragma once

#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

class UserInterface {
 public:
  virtual ~UserInterface() = default;
  // Asks the user for a folder with `instruction` above the choice. On a
  // confirmed choice sets `folder` to its full path (no trailing separator except
  // for a drive's root folder) and returns true; false when cancelled.
  virtual bool ChooseFolder(const AnsiString& instruction, AnsiString& folder) = 0;
  // Shows `text` modally as an information message and returns once it is closed.
  virtual void ShowInformation(const AnsiString& text) = 0;
};

// The platform's own: on Windows SHBrowseForFolderW and MessageBoxW owned by the
// host's active window; natively a prompt on the controlling terminal (no
// terminal: cancelled) and the message on standard output.
UserInterface& PlatformUserInterface();

}  // namespace platform
