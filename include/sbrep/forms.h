// Forms: the host platform's form and application objects, as far as the
// settings exports use them.
//
// TForm carries a window's name, place, size and the three states that decide
// how a saved position is restored. The exports only read and set these fields;
// the form stays its owner's. TApplication is the process's application object:
// its Tag is where a host publishes the registry key of the product it runs.
#pragma once

#include <cstdint>

#include "sbrep/export.h"
#include "sbrep/system.h"

namespace Forms {

// How the platform places a form when it is shown. poDesigned keeps the
// coordinates the form holds.
enum TPosition : int {
  poDesigned = 0,
  poDefault = 1,
  poDefaultPosOnly = 2,
  poDefaultSizeOnly = 3,
  poScreenCenter = 4,
  poDesktopCenter = 5,
  poMainFormCenter = 6,
  poOwnerFormCenter = 7,
};

// The form's border; only bsSizeable and bsSizeToolWin let the user resize it.
enum TFormBorderStyle : int {
  bsNone = 0,
  bsSingle = 1,
  bsSizeable = 2,
  bsDialog = 3,
  bsToolWindow = 4,
  bsSizeToolWin = 5,
};

enum TWindowState : int { wsNormal = 0, wsMinimized = 1, wsMaximized = 2 };

class TForm {
 public:
  virtual ~TForm() = default;

  System::AnsiString Name;
  // In pixels, as the platform holds them (a left or top may be negative).
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  TPosition Position = poDesigned;
  TFormBorderStyle BorderStyle = bsSizeable;
  TWindowState WindowState = wsNormal;
};

// The record a host publishes through Application->Tag: the address of an
// object whose first data field, directly after its class pointer, is the
// product key path relative to HKEY_LOCAL_MACHINE, without a trailing
// backslash. A host that shares this class library with the module publishes:
//
//   static Forms::THostProductKey record;   // must outlive every settings call
//   record.KeyPath = "SOFTWARE\\Orvantis\\Other";
//   Forms::Application->Tag = reinterpret_cast<std::intptr_t>(&record);
//
// and withdraws it with Tag = 0. A host that does not share it (a Windows host
// built with another runtime) calls SetHostProductKey of sbrep/settings.h.
class THostProductKey {
 public:
  virtual ~THostProductKey() = default;
  System::AnsiString KeyPath;
};

class TApplication {
 public:
  virtual ~TApplication() = default;
  // Pointer-sized; 0 means that no product key is published. The settings
  // exports read it afresh on every call.
  std::intptr_t Tag = 0;
};

// The module's application object; never null.
extern SBREP_API TApplication* Application;

}  // namespace Forms
