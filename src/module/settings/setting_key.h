// SettingKey: the one way the module's parts reach a setting key of the
// suite and its values. The host settings, the settings exports (C++ and C)
// and the tool's `sbrep reg` open their keys here, each in the access its own
// contract asks for, and read what a value holds in the same terms.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "sbrep/classes.h"
#include "sbrep/system.h"

namespace settings {

using System::AnsiString;

// How a setting key is opened. Only kCreate makes anything: the keys missing
// along the path and, natively, the settings store itself.
enum class KeyAccess {
  // An existing key, for reading only: a user who may read the machine's
  // settings but not change them can use it. Writes fail.
  kReadOnly,
  // An existing key, for reading and writing; a missing key stays missing.
  kReadWrite,
  // For reading and writing, every missing key along the path created.
  kCreate,
};

// One value as the registry holds it: its kind (kNone when there is no such
// value), the text of a string value with every character, and the number of
// a 32-bit integer value.
using StoredValue = platform::TRegistry::Value;

// What a read found, in the four kinds the settings tell apart: a plain or
// expandable string; a 32-bit integer; anything else (binary data, a value of
// the integer type that holds no 32-bit number, an unknown type).
enum class ValueKind { kMissing, kString, kInteger, kOther };
ValueKind KindOf(const StoredValue& value);

// The text of a string value as narrow text (on Windows a character that the
// ANSI code page lacks becomes '?'); nothing for a value of any other kind.
std::optional<AnsiString> NarrowText(const StoredValue& value);

class SettingKey {
 public:
  // Opens the key at `path` (below the hive: SettingKeyPath or
  // MakerSettingKeyPath of product_key.h) as `access` says. Never throws; a
  // key that could not be opened is told apart below. A failure of the
  // registry that the open notes (platform::RegistryFailure) stays noted for
  // the caller.
  SettingKey(const AnsiString& path, KeyAccess access);
  SettingKey(const SettingKey&) = delete;
  SettingKey& operator=(const SettingKey&) = delete;

  bool IsOpen() const { return registry_.HasCurrentKey(); }
  // Not open because the registry could not be read (natively the store busy
  // past its wait, damaged, not a regular file, no store of this version; on
  // Windows a key that exists but cannot be opened for reading): nothing can
  // be said of the key. Otherwise a key that is not open is missing, or could
  // not be created (no rights, an invalid path).
  bool IsUnreadable() const { return unreadable_.has_value(); }
  // The reason, with its code and arguments, when IsUnreadable.
  const platform::ERegistryUnreadable& Failure() const { return *unreadable_; }

  // The values `names`, in that order, read together: natively in one
  // transaction of the store, so that they come from one state of it. A
  // missing value is of kind kNone, and so is every value of a key that is
  // missing. Throws platform::ERegistryUnreadable when the registry cannot be
  // read (also when the open found it so), Sysutils::ERegistryError when the
  // key went away after it was opened.
  std::vector<StoredValue> Read(const std::vector<AnsiString>& names) const;
  StoredValue Read(const AnsiString& name) const;

  // Replaces the contents of `names` with the key's value names, in the order
  // the registry lists them (the default value as the empty name); empty when
  // the key is not open or the names cannot be listed. Never throws.
  void ValueNames(Classes::TStrings& names) const;

  // The writes of platform::TRegistry, on this key. Each throws
  // Sysutils::ERegistryError when it fails (no key open, a key opened read
  // only, a registry that refuses the write).
  void WriteString(const AnsiString& name, const AnsiString& value);
  void WriteInteger(const AnsiString& name, int value);
  AnsiString ExchangeString(const AnsiString& name, const AnsiString& value,
                            const std::function<bool(const AnsiString& previous)>& accept);
  int ExchangeInteger(const AnsiString& name, int value);
  // True when a value was deleted; false when there was none, no key is open
  // or the registry refused.
  bool DeleteValue(const AnsiString& name);

 private:
  platform::TRegistry registry_;
  std::optional<platform::ERegistryUnreadable> unreadable_;
};

}  // namespace settings
