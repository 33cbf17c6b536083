// The registry exports: each resolves its product key, opens one key (creating
// the path), does its one operation and closes the key when the accessor goes.
#include <memory>

#include "base/product_key.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sbrep/regutil.h"
#include "sbrep/sysutils.h"

using System::AnsiString;

namespace {

// The setting key below the product key, opened for reading and writing with
// creation; null when it cannot be opened or created.
std::unique_ptr<platform::TRegistry> OpenProductKey(const AnsiString& sub_key,
                                                    const AnsiString& product) {
  auto registry = std::make_unique<platform::TRegistry>();
  if (!registry->OpenKey(regutil::ProductKeyPath(product) + sub_key, true)) return nullptr;
  return registry;
}

// A missing value reads as the empty text; another kind, or a failed read, as
// `fallback`.
AnsiString ReadStringOr(const platform::TRegistry& key, const AnsiString& name,
                        const AnsiString& fallback) {
  try {
    return key.ReadString(name);
  } catch (const Sysutils::Exception&) {
    return fallback;
  }
}

int ReadIntegerOr(const platform::TRegistry& key, const AnsiString& name, int fallback) {
  try {
    return key.ReadInteger(name);
  } catch (const Sysutils::Exception&) {
    return fallback;
  }
}

}  // namespace

AnsiString RegistryGetString(AnsiString SubKey, AnsiString ValueName, AnsiString DefaultValue,
                             AnsiString Product) {
  const auto key = OpenProductKey(SubKey, Product);
  if (!key) return DefaultValue;
  return ReadStringOr(*key, ValueName, DefaultValue);
}

int RegistryGetInteger(AnsiString SubKey, AnsiString ValueName, int DefaultValue,
                       AnsiString Product) {
  const auto key = OpenProductKey(SubKey, Product);
  if (!key) return DefaultValue;
  return ReadIntegerOr(*key, ValueName, DefaultValue);
}

AnsiString GetSetupDir(AnsiString Product) {
  AnsiString folder = RegistryGetString(platform::AnsiFromUtf8("路径"), "", "", Product);
  if (regutil::EndsWithBackslash(folder)) {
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
  platform::TRegistry registry;
  const bool open = registry.OpenKey(regutil::MakerKeyPath() + Product + "\\" + SubKey, true);
  Names->Clear();
  if (open) registry.GetValueNames(*Names);
  return open;
}

AnsiString RegistryPutString(AnsiString SubKey, AnsiString ValueName, AnsiString NewValue,
                             AnsiString Product) {
  const auto key = OpenProductKey(SubKey, Product);
  if (!key) return AnsiString();
  // The read of the previous value and the write in one transaction, so that
  // the value handed back is the one the write replaced.
  return key->ExchangeString(ValueName, NewValue, [](const AnsiString&) { return true; });
}

int RegistryPutInteger(AnsiString SubKey, AnsiString ValueName, int NewValue, AnsiString Product) {
  const auto key = OpenProductKey(SubKey, Product);
  if (!key) return 0;
  return key->ExchangeInteger(ValueName, NewValue);
}

bool RegistryDeleteValue(AnsiString SubKey, AnsiString ValueName, AnsiString Product) {
  const auto key = OpenProductKey(SubKey, Product);
  if (!key) return false;
  return key->DeleteValue(ValueName);
}
