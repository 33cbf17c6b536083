/*
 * Opens a registry key once, in the constructor, and serves reads and writes through the same
 * `registry_` object afterwards. The open leaves one of three states: open, not open, or not open
 * with a reason kept in `unreadable_`. Reads turn these into values, empty values or an exception,
 * while the writes go straight to `registry_` and leave refusal to it.
 */
#include "settings/setting_key.h"

#include <optional>
#include <utility>

#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace settings {

using platform::RegDataType;

ValueKind KindOf(const StoredValue& value) {
  switch (value.kind) {
    case RegDataType::kNone:
      return ValueKind::kMissing;
    case RegDataType::kString:
    case RegDataType::kExpandString:
      return ValueKind::kString;
    case RegDataType::kInteger:
      return value.integer ? ValueKind::kInteger : ValueKind::kOther;
    default:
      return ValueKind::kOther;
  }
}

std::optional<AnsiString> NarrowText(const StoredValue& value) {
  if (KindOf(value) != ValueKind::kString) return std::nullopt;
  return platform::AnsiFromWide(value.text);
}

SettingKey::SettingKey(const AnsiString& path, KeyAccess access) {
  // The open notes a registry that cannot be read per thread; that note is
  // what tells it from a missing key. A note from before this open is the
  // caller's and is left as it was when this open notes nothing.
  std::optional<Sysutils::Exception> before;  // copied only when there is one
  // Were an old note left in place, the check after the open would take it for a new one and
  // report a key that is merely missing as unreadable.
  if (!platform::RegistryFailure().IsEmpty()) {
    before.emplace(platform::RegistryFailureDetail());
    platform::ClearRegistryFailure();
  }
  bool opened = false;
  switch (access) {
    case KeyAccess::kReadOnly:
      opened = registry_.OpenKeyReadOnly(path);
      break;
    case KeyAccess::kReadWrite:
      opened = registry_.OpenKey(path, false);
      break;
    case KeyAccess::kCreate:
      opened = registry_.OpenKey(path, true);
      break;
  }
  // A note made by an open that still succeeded stays noted, but `unreadable_` remains empty and
  // the key can be used.
  if (platform::RegistryFailure().IsEmpty()) {
    if (before) platform::NoteRegistryFailure(*before);
  } else if (!opened) {
    unreadable_ = platform::NotedRegistryFailure();
  }
}

std::vector<StoredValue> SettingKey::Read(const std::vector<AnsiString>& names) const {
  // This test must come first: an unreadable key is also not open, so the next line would pass it
  // off as a key without values.
  if (unreadable_) throw *unreadable_;
  if (!IsOpen()) return std::vector<StoredValue>(names.size());
  return registry_.ReadValues(names);
}

StoredValue SettingKey::Read(const AnsiString& name) const {
  return std::move(Read(std::vector<AnsiString>{name}).front());
}

void SettingKey::ValueNames(Classes::TStrings& names) const {
  names.Clear();
  if (IsOpen()) registry_.GetValueNames(names);
}

void SettingKey::WriteString(const AnsiString& name, const AnsiString& value) {
  registry_.WriteString(name, value);
}

void SettingKey::WriteInteger(const AnsiString& name, int value) {
  registry_.WriteInteger(name, value);
}

AnsiString SettingKey::ExchangeString(
    const AnsiString& name, const AnsiString& value,
    const std::function<bool(const AnsiString& previous)>& accept) {
  return registry_.ExchangeString(name, value, accept);
}

int SettingKey::ExchangeInteger(const AnsiString& name, int value) {
  return registry_.ExchangeInteger(name, value);
}

bool SettingKey::DeleteValue(const AnsiString& name) {
  return IsOpen() && registry_.DeleteValue(name);
}

}  // namespace settings
