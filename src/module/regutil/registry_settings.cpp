// The registry exports: each resolves its product key, opens one key (creating
// the path), does its one operation and closes the key when the accessor goes.
#include "platform/text/text.h"
#include "sbrep/regutil.h"
#include "sbrep/sysutils.h"
#include "settings/product_key.h"
#include "settings/setting_key.h"

using settings::KeyAccess;
using settings::SettingKey;
using settings::SettingKeyPath;
using settings::ValueKind;
using System::AnsiString;

namespace {

// The exports' one way of opening a key: for reading and writing, every
// missing key along the path created (reads too, as their contract says).
constexpr KeyAccess kExportAccess = KeyAccess::kCreate;

// The value as a get sees it; a value that cannot be read is of another kind.
settings::StoredValue ReadOrOther(const SettingKey& key, const AnsiString& name) {
  try {
    return key.Read(name);
  } catch (const Sysutils::Exception&) {
    return {platform::RegDataType::kOther, {}, std::nullopt};
  }
}

}  // namespace

AnsiString RegistryGetString(AnsiString SubKey, AnsiString ValueName, AnsiString DefaultValue,
                             AnsiString Product) {
  const SettingKey key(SettingKeyPath(Product, SubKey), kExportAccess);
  if (!key.IsOpen()) return DefaultValue;
  const settings::StoredValue value = ReadOrOther(key, ValueName);
  // A missing value reads as the empty text, not as the default.
  if (settings::KindOf(value) == ValueKind::kMissing) return AnsiString();
  return settings::NarrowText(value).value_or(DefaultValue);
}

int RegistryGetInteger(AnsiString SubKey, AnsiString ValueName, int DefaultValue,
                       AnsiString Product) {
  const SettingKey key(SettingKeyPath(Product, SubKey), kExportAccess);
  if (!key.IsOpen()) return DefaultValue;
  return ReadOrOther(key, ValueName).integer.value_or(DefaultValue);
}

AnsiString GetSetupDir(AnsiString Product) {
  AnsiString folder = RegistryGetString(platform::AnsiFromUtf8("路径"), "", "", Product);
  if (settings::EndsWithBackslash(folder)) {
    folder = AnsiString(folder.view().substr(0, folder.view().size() - 1));
  }
  return folder;
}

AnsiString GetSetupPath(AnsiString FileName, AnsiString Product) {
  const AnsiString folder = GetSetupDir(Product);
  if (FileName.IsEmpty()) return folder;
  if (FileName.str().front() == '\\') return folder + FileName;
  return folder + "\\" + FileName;
}

bool RegistryGetValueNames(AnsiString SubKey, Classes::TStrings* Names, AnsiString Product) {
  if (!Names) return false;
  const SettingKey key(settings::MakerSettingKeyPath(Product, SubKey), kExportAccess);
  key.ValueNames(*Names);
  return key.IsOpen();
}

AnsiString RegistryPutString(AnsiString SubKey, AnsiString ValueName, AnsiString NewValue,
                             AnsiString Product) {
  SettingKey key(SettingKeyPath(Product, SubKey), kExportAccess);
  if (!key.IsOpen()) return AnsiString();
  // The read of the previous value and the write in one transaction, so that
  // the value handed back is the one the write replaced.
  return key.ExchangeString(ValueName, NewValue, [](const AnsiString&) { return true; });
}

int RegistryPutInteger(AnsiString SubKey, AnsiString ValueName, int NewValue, AnsiString Product) {
  SettingKey key(SettingKeyPath(Product, SubKey), kExportAccess);
  if (!key.IsOpen()) return 0;
  return key.ExchangeInteger(ValueName, NewValue);
}

bool RegistryDeleteValue(AnsiString SubKey, AnsiString ValueName, AnsiString Product) {
  SettingKey key(SettingKeyPath(Product, SubKey), kExportAccess);
  return key.DeleteValue(ValueName);
}
