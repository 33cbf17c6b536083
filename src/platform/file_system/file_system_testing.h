// What tests may do to the saves of file_system.h: stop one at a step, or make
// a write fail as a full disk would. Only tests include this header.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "platform/file_system/file_system.h"
#include "platform/file_system/file_system_steps.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {

// A hook a test sets to stop a save at one of its steps, by killing the process
// or by throwing. A throw (of anything but a Sysutils::EFileError) leaves an
// in-place save as a kill would: the target unlocked and closed, nothing
// restored, the copy of the old content kept.
using SaveStepHook = void (*)(SaveStep);
// Sets the hook called at every step (null: none).
void SetSaveStepHookForTesting(SaveStepHook hook);

// When set, the N-th (1-based) write made by WriteFileAtomically from now on
// fails as a full disk would. 0 turns it off.
void FailNthWriteForTesting(int n);

// The message of the file error that saving `bytes` to `path` raises, as UTF-8;
// a save that succeeds fails the test.
inline std::string SaveError(const AnsiString& path, std::string_view bytes) {
  try {
    WriteFileAtomically(path, bytes);
  } catch (const Sysutils::EFileError& e) {
    return Utf8FromAnsi(e.Message().view());
  }
  ADD_FAILURE() << "saved: " << Utf8FromAnsi(path.view());
  return {};
}

}  // namespace platform
