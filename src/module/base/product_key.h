// The registry key below which a product's settings lie.
#pragma once

#include "sbrep/system.h"

namespace regutil {

// The product key path, relative to the local-machine hive, for `product`:
// - empty: the key the host publishes through Forms::Application->Tag (read
//   afresh on every call) followed by a backslash, else the suite's default
//   product key "SOFTWARE\Orvantis\Quillmark\";
// - ending with a backslash: `product` itself, a complete path;
// - anything else: the product of that name below "SOFTWARE\Orvantis\".
// The result ends with a backslash except when `product` is a complete path
// (which does by definition). A published record with an empty path counts as
// nothing published.
System::AnsiString ProductKeyPath(const System::AnsiString& product);

// The "SOFTWARE\Orvantis\" branch below which every product key lies.
System::AnsiString MakerKeyPath();

// Whether the last character (not byte: in the ANSI code page a backslash byte
// may end a Chinese character) of `text` is a backslash.
bool EndsWithBackslash(const System::AnsiString& text);

}  // namespace regutil
