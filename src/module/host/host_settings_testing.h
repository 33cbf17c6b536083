// Host settings for tests, held in memory.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "host/host_settings.h"
#include "platform/text/text.h"

namespace host::testing {

// Settings held in memory, keyed by UTF-8 sub-key and name.
class MemorySettings : public HostSettings {
 public:
  // Lookups compare the bytes of both names, so letter case counts here. An entry of this map is
  // not seen by ReadInteger, which looks in `integers` alone.
  std::map<std::pair<std::string, std::string>, std::string> strings;
  std::map<std::pair<std::string, std::string>, int> integers;

  // Both values become present, even an empty one. For an absent value, leave its entry out of
  // `strings`.
  void SetTaxCard(const std::string& name, const std::string& code) {
    strings[{"税卡", "纳税人名称"}] = name;
    strings[{"税卡", "纳税人识别号"}] = code;
  }
  void SetPeriod(int year, int month) {
    integers[{"系统参数", "所属年度"}] = year;
    integers[{"系统参数", "所属月份"}] = month;
  }

  // ReadWideString and ReadValues are not overridden, so they run the base class's defaults.
  std::optional<System::AnsiString> ReadString(const System::AnsiString& sub_key,
                                               const System::AnsiString& name) override {
    const auto found = strings.find(Key(sub_key, name));
    if (found == strings.end()) return std::nullopt;
    return platform::AnsiFromUtf8(found->second);
  }
  std::optional<int> ReadInteger(const System::AnsiString& sub_key,
                                 const System::AnsiString& name) override {
    const auto found = integers.find(Key(sub_key, name));
    if (found == integers.end()) return std::nullopt;
    return found->second;
  }

 private:
  // The arguments arrive as narrow text and the maps hold UTF-8, so without this conversion the
  // Chinese names might not match.
  static std::pair<std::string, std::string> Key(const System::AnsiString& sub_key,
                                                 const System::AnsiString& name) {
    return {platform::Utf8FromAnsi(sub_key.view()), platform::Utf8FromAnsi(name.view())};
  }
};

}  // namespace host::testing
