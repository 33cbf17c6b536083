// The registry key below which a product's settings lie, and the two ways a
// setting key's path is made from it.
#pragma once

#include "sbrep/system.h"

namespace settings {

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

// The setting key `sub_key` below the product key of `product`: the two
// joined as they are (no separator added, nothing trimmed). The path of every
// setting but the one below.
System::AnsiString SettingKeyPath(const System::AnsiString& product,
                                  const System::AnsiString& sub_key);

// "SOFTWARE\Orvantis\" + product + "\" + sub_key, whatever `product` is and
// whatever the host publishes: the one fixed path of the C++ export
// RegistryGetValueNames.
System::AnsiString MakerSettingKeyPath(const System::AnsiString& product,
                                       const System::AnsiString& sub_key);

// Whether the last character (not byte: in the ANSI code page a backslash byte
// may end a Chinese character) of `text` is a backslash.
bool EndsWithBackslash(const System::AnsiString& text);

}  // namespace settings
