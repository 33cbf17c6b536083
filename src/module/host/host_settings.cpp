#include "host/host_settings.h"

#include "base/product_key.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace host {
namespace {

// A setting is absent when its key or value is missing or holds another kind;
// a registry that cannot be read (natively a store busy past its wait, locked,
// damaged or no store) is no answer: the read fails with its reason, so that a
// run never goes on with defaults and the clock in place of the stored values.
class RegistrySettings : public HostSettings {
 public:
  std::optional<AnsiString> ReadString(const AnsiString& sub_key, const AnsiString& name) override {
    const std::optional<std::u16string> text = ReadWideString(sub_key, name);
    if (!text) return std::nullopt;
    return platform::AnsiFromWide(*text);
  }

  std::optional<std::u16string> ReadWideString(const AnsiString& sub_key,
                                               const AnsiString& name) override {
    platform::TRegistry registry;
    if (!OpenBelowProductKey(registry, sub_key)) return std::nullopt;
    // The read first and the kind only for an empty text (a missing value reads
    // as one): every look-up in the store is a read of the file of its own.
    try {
      std::u16string text = registry.ReadWideString(name);
      if (text.empty() && !ValueExists(registry, name)) return std::nullopt;
      return text;
    } catch (const platform::ERegistryUnreadable&) {
      throw;
    } catch (const Sysutils::Exception&) {
      return std::nullopt;  // a value of another kind, or a key gone meanwhile
    }
  }

  std::optional<int> ReadInteger(const AnsiString& sub_key, const AnsiString& name) override {
    platform::TRegistry registry;
    if (!OpenBelowProductKey(registry, sub_key)) return std::nullopt;
    try {
      return registry.ReadInteger(name);
    } catch (const platform::ERegistryUnreadable&) {
      throw;
    } catch (const Sysutils::Exception&) {
      return std::nullopt;  // missing, or of another kind
    }
  }

 private:
  // Read only: the tax card and the period are machine settings that a user
  // without the right to change them must still be able to export with.
  static bool OpenBelowProductKey(platform::TRegistry& registry, const AnsiString& sub_key) {
    platform::ClearRegistryFailure();
    if (registry.OpenKeyReadOnly(regutil::ProductKeyPath(AnsiString()) + sub_key)) return true;
    ThrowIfUnreadable();
    return false;
  }
  static bool ValueExists(const platform::TRegistry& registry, const AnsiString& name) {
    platform::ClearRegistryFailure();
    const bool exists = registry.ValueExists(name);
    ThrowIfUnreadable();
    return exists;
  }
  static void ThrowIfUnreadable() {
    if (!platform::RegistryFailure().IsEmpty()) {
      throw platform::NotedRegistryFailure();
    }
  }
};

std::string KeyText(const AnsiString& text) { return text.str(); }

}  // namespace

std::optional<std::u16string> HostSettings::ReadWideString(const AnsiString& sub_key,
                                                           const AnsiString& name) {
  const std::optional<AnsiString> text = ReadString(sub_key, name);
  if (!text) return std::nullopt;
  return platform::WideFromAnsi(text->view());
}

HostSettings& RegistryHostSettings() {
  static RegistrySettings settings;
  return settings;
}

void OverriddenHostSettings::SetString(const AnsiString& sub_key, const AnsiString& name,
                                       AnsiString value) {
  strings_[{KeyText(sub_key), KeyText(name)}] = std::move(value);
}

void OverriddenHostSettings::SetInteger(const AnsiString& sub_key, const AnsiString& name,
                                        int value) {
  integers_[{KeyText(sub_key), KeyText(name)}] = value;
}

std::optional<AnsiString> OverriddenHostSettings::ReadString(const AnsiString& sub_key,
                                                             const AnsiString& name) {
  const auto given = strings_.find({KeyText(sub_key), KeyText(name)});
  if (given != strings_.end()) return given->second;
  return fallback_.ReadString(sub_key, name);
}

std::optional<std::u16string> OverriddenHostSettings::ReadWideString(const AnsiString& sub_key,
                                                                     const AnsiString& name) {
  const auto given = strings_.find({KeyText(sub_key), KeyText(name)});
  if (given != strings_.end()) return platform::WideFromAnsi(given->second.view());
  return fallback_.ReadWideString(sub_key, name);
}

std::optional<int> OverriddenHostSettings::ReadInteger(const AnsiString& sub_key,
                                                       const AnsiString& name) {
  const auto given = integers_.find({KeyText(sub_key), KeyText(name)});
  if (given != integers_.end()) return given->second;
  return fallback_.ReadInteger(sub_key, name);
}

const SettingNames& Settings() {
  static const SettingNames names{
      platform::AnsiFromUtf8("税卡"),         platform::AnsiFromUtf8("纳税人名称"),
      platform::AnsiFromUtf8("纳税人识别号"), platform::AnsiFromUtf8("系统参数"),
      platform::AnsiFromUtf8("所属年度"),     platform::AnsiFromUtf8("所属月份"),
      platform::AnsiFromUtf8("数据接口"),     platform::AnsiFromUtf8("命名空间"),
  };
  return names;
}

std::u16string ReadNamespaceBase(HostSettings& settings) {
  const SettingNames& names = Settings();
  std::optional<std::u16string> base =
      settings.ReadWideString(names.data_interface_key, names.namespace_base);
  if (!base || base->empty()) return u"http://schemas.accounting.org.cn";
  while (!base->empty() && base->back() == u'/') base->pop_back();
  return *base;
}

}  // namespace host
