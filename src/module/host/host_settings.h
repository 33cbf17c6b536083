// Where the host context and the writer find the suite's settings: below the
// product key of the running product, or given directly (the tool's options).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/registry/registry.h"
#include "sbrep/system.h"

namespace host {

using System::AnsiString;

class HostSettings {
 public:
  virtual ~HostSettings() = default;
  // The string value `name` of `sub_key`; nothing when it is absent or of
  // another kind. Throws when the settings cannot be read at all.
  virtual std::optional<AnsiString> ReadString(const AnsiString& sub_key,
                                               const AnsiString& name) = 0;
  // The same value with every character it has: the values that go into the
  // document (the taxpayer name, the namespace base) are read this way, since
  // narrow text on Windows holds only what the ANSI code page has. By default
  // the narrow value, widened. The same failures.
  virtual std::optional<std::u16string> ReadWideString(const AnsiString& sub_key,
                                                       const AnsiString& name);
  // The integer value `name` of `sub_key`; nothing when absent or not an
  // integer. Throws when the settings cannot be read at all.
  virtual std::optional<int> ReadInteger(const AnsiString& sub_key, const AnsiString& name) = 0;

  // One value of ReadValues: what ReadString, ReadWideString and ReadInteger
  // would give for it.
  struct Value {
    std::optional<AnsiString> text;
    std::optional<std::u16string> wide_text;
    std::optional<int> integer;
  };
  // The values `names` of `sub_key`, in that order, read together: from the
  // registry through one open key and, natively, in one transaction of the
  // store. By default each read on its own. Throws as the single reads do.
  virtual std::vector<Value> ReadValues(const AnsiString& sub_key,
                                        const std::vector<AnsiString>& names);
};

// The registry (natively the settings store) below the product key that the
// host publishes, else the suite's default product key. Keys are only read,
// never created. A registry that cannot be read throws
// platform::ERegistryUnreadable with its reason.
HostSettings& RegistryHostSettings();

// The values `names` of `sub_key` below that product key as the registry holds
// them (kind, text, integer), in that order, read only and together: through
// one open key and, natively, in one transaction of the store. A missing key,
// or one gone meanwhile, gives kNone for every value. Throws
// platform::ERegistryUnreadable when the registry cannot be read. What
// RegistryHostSettings reads, and the tool's account of where each value came
// from.
std::vector<platform::TRegistry::Value> ReadStoredValues(const AnsiString& sub_key,
                                                         const std::vector<AnsiString>& names);

// Fixed values laid over another source, which is asked only for the values
// that are not given here, so that a run with every value given never opens it.
class OverriddenHostSettings : public HostSettings {
 public:
  explicit OverriddenHostSettings(HostSettings& fallback) : fallback_(fallback) {}
  void SetString(const AnsiString& sub_key, const AnsiString& name, AnsiString value);
  void SetInteger(const AnsiString& sub_key, const AnsiString& name, int value);

  std::optional<AnsiString> ReadString(const AnsiString& sub_key, const AnsiString& name) override;
  std::optional<std::u16string> ReadWideString(const AnsiString& sub_key,
                                               const AnsiString& name) override;
  std::optional<int> ReadInteger(const AnsiString& sub_key, const AnsiString& name) override;
  std::vector<Value> ReadValues(const AnsiString& sub_key,
                                const std::vector<AnsiString>& names) override;

 private:
  using Key = std::pair<std::string, std::string>;
  using KeyView = std::pair<std::string_view, std::string_view>;
  // Looked up by views of the names, so that a read makes no copies of them.
  struct KeyOrder {
    using is_transparent = void;
    static KeyView View(const Key& key) { return {key.first, key.second}; }
    static KeyView View(const KeyView& key) { return key; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return View(a) < View(b);
    }
  };
  HostSettings& fallback_;
  std::map<Key, AnsiString, KeyOrder> strings_;
  std::map<Key, int, KeyOrder> integers_;
};

// The names of the settings the module reads, as narrow text.
struct SettingNames {
  AnsiString tax_card_key;        // "税卡"
  AnsiString holder_name;         // "纳税人名称"
  AnsiString holder_code;         // "纳税人识别号"
  AnsiString system_key;          // "系统参数"
  AnsiString year;                // "所属年度"
  AnsiString month;               // "所属月份"
  AnsiString data_interface_key;  // "数据接口"
  AnsiString namespace_base;      // "命名空间"
};
const SettingNames& Settings();

// The taxpayer name as the document gets it: the setting "纳税人名称" of "税卡"
// with every character it has (no narrow text on the way), the empty text when
// it is absent. The same failures as ReadWideString.
std::u16string ReadTaxpayerName(HostSettings& settings);

// The scheme and host part of the data-interface namespace URIs: the setting
// "命名空间" of "数据接口", else "http://schemas.accounting.org.cn". A trailing
// slash is dropped so that the URIs do not get two.
std::u16string ReadNamespaceBase(HostSettings& settings);

}  // namespace host
