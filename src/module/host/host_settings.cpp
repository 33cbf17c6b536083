#include "host/host_settings.h"

#include <utility>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "settings/product_key.h"
#include "settings/setting_key.h"

namespace host {
namespace {

// A setting is absent when its key or value is missing or holds another kind;
// a registry that cannot be read (natively a store busy past its wait, locked,
// damaged or no store) is no answer: the read fails with its reason, so that a
// run never goes on with defaults and the clock in place of the stored values.
class RegistrySettings : public HostSettings {
 public:
  std::optional<AnsiString> ReadString(const AnsiString& sub_key, const AnsiString& name) override {
    return ReadValues(sub_key, {name}).front().text;
  }

  std::optional<std::u16string> ReadWideString(const AnsiString& sub_key,
                                               const AnsiString& name) override {
    return ReadValues(sub_key, {name}).front().wide_text;
  }

  std::optional<int> ReadInteger(const AnsiString& sub_key, const AnsiString& name) override {
    return ReadValues(sub_key, {name}).front().integer;
  }

  // Read only: the tax card and the period are machine settings that a user
  // without the right to change them must still be able to export with. One
  // open key and one read of all the values: natively every read of its own
  // is a transaction of the store, with its locks and checks.
  std::vector<Value> ReadValues(const AnsiString& sub_key,
                                const std::vector<AnsiString>& names) override {
    std::vector<platform::TRegistry::Value> read = ReadStoredValues(sub_key, names);
    std::vector<Value> values(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      platform::TRegistry::Value& stored = read[i];
      values[i].text = settings::NarrowText(stored);
      if (values[i].text) values[i].wide_text = std::move(stored.text);
      values[i].integer = stored.integer;
    }
    return values;
  }
};

std::string KeyText(const AnsiString& text) { return text.str(); }

}  // namespace

std::vector<platform::TRegistry::Value> ReadStoredValues(const AnsiString& sub_key,
                                                         const std::vector<AnsiString>& names) {
  const settings::SettingKey key(settings::SettingKeyPath(AnsiString(), sub_key),
                                 settings::KeyAccess::kReadOnly);
  try {
    return key.Read(names);
  } catch (const platform::ERegistryUnreadable&) {
    throw;
  } catch (const Sysutils::Exception&) {
    return std::vector<platform::TRegistry::Value>(names.size());  // the key gone meanwhile
  }
}

std::optional<std::u16string> HostSettings::ReadWideString(const AnsiString& sub_key,
                                                           const AnsiString& name) {
  const std::optional<AnsiString> text = ReadString(sub_key, name);
  if (!text) return std::nullopt;
  return platform::WideFromAnsi(text->view());
}

std::vector<HostSettings::Value> HostSettings::ReadValues(const AnsiString& sub_key,
                                                          const std::vector<AnsiString>& names) {
  std::vector<Value> values;
  values.reserve(names.size());
  for (const AnsiString& name : names) {
    values.push_back(
        {ReadString(sub_key, name), ReadWideString(sub_key, name), ReadInteger(sub_key, name)});
  }
  return values;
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
  const auto given = strings_.find(KeyView{sub_key.view(), name.view()});
  if (given != strings_.end()) return given->second;
  return fallback_.ReadString(sub_key, name);
}

std::optional<std::u16string> OverriddenHostSettings::ReadWideString(const AnsiString& sub_key,
                                                                     const AnsiString& name) {
  const auto given = strings_.find(KeyView{sub_key.view(), name.view()});
  if (given != strings_.end()) return platform::WideFromAnsi(given->second.view());
  return fallback_.ReadWideString(sub_key, name);
}

std::optional<int> OverriddenHostSettings::ReadInteger(const AnsiString& sub_key,
                                                       const AnsiString& name) {
  const auto given = integers_.find(KeyView{sub_key.view(), name.view()});
  if (given != integers_.end()) return given->second;
  return fallback_.ReadInteger(sub_key, name);
}

std::vector<HostSettings::Value> OverriddenHostSettings::ReadValues(
    const AnsiString& sub_key, const std::vector<AnsiString>& names) {
  std::vector<Value> values(names.size());
  std::vector<AnsiString> asked;
  std::vector<std::size_t> asked_at;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const KeyView key{sub_key.view(), names[i].view()};
    const auto text = strings_.find(key);
    const auto integer = integers_.find(key);
    if (text == strings_.end() && integer == integers_.end()) {
      asked.push_back(names[i]);
      asked_at.push_back(i);
      continue;
    }
    if (text != strings_.end()) {
      values[i].text = text->second;
      values[i].wide_text = platform::WideFromAnsi(text->second.view());
    }
    if (integer != integers_.end()) values[i].integer = integer->second;
  }
  if (asked.empty()) return values;  // every value given: the fallback is not asked
  std::vector<Value> read = fallback_.ReadValues(sub_key, asked);
  for (std::size_t i = 0; i < asked.size(); ++i) values[asked_at[i]] = std::move(read[i]);
  return values;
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

std::u16string ReadTaxpayerName(HostSettings& settings) {
  const SettingNames& names = Settings();
  return settings.ReadWideString(names.tax_card_key, names.holder_name).value_or(u"");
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
