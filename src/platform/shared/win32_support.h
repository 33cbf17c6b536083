// Pieces that the Windows backends (file system, registry, shell dialogs)
// share. Internal to those backends: only files built for Windows include this
// header, so it may bring in <windows.h>.
#pragma once

#include <windows.h>

#include <string>

#include "platform/text/text.h"

namespace platform {

// COM on the calling thread for as long as the object lives (the shell's folder
// dialog needs it). It asks for the apartment-threaded model. A thread that already
// has COM keeps it as it is: one in the multithreaded apartment
// (RPC_E_CHANGED_MODE) is usable all the same, and COM is uninitialised again
// only when this object's own initialisation succeeded (S_OK or S_FALSE, each of
// which wants one CoUninitialize).
class ComApartment {
 public:
  ComApartment();
  ~ComApartment();
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // Whether COM calls may be made on this thread now.
  bool usable() const;
  // What CoInitializeEx returned, for the message when COM is not usable.
  HRESULT result() const { return result_; }

 private:
  HRESULT result_;
};

// The system's own text for a Win32 error code or an HRESULT in the language
// `language_id` (0: the system's choice), without its trailing line end and
// spaces; empty when the system has none in that language.
std::u16string SystemMessageText(unsigned long code, unsigned long language_id = 0);

// The system's own description of `code`, a Win32 error code or an HRESULT, in
// narrow text for an exception message: FormatMessage's text without the line
// break and blanks it ends with. When the system has no text for the code, the
// fallback "系统错误 " followed by the code: in decimal for a Win32 error code
// (up to 0xFFFF), as 0x%08X for anything larger (an HRESULT). The caller owns
// the returned text; nothing stays allocated.
AnsiString SystemMessage(unsigned long code);

// `text` (narrow, in the ANSI code page) as the UTF-16 that the wide API takes,
// e.g. a path for CreateFileW; what the code page cannot map becomes U+FFFD, as
// WideFromAnsi does. A new string owned by the caller.
std::wstring WideText(const AnsiString& text);

}  // namespace platform
