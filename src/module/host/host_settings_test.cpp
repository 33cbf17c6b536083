/*
 * Checks how settings are read from the registry below the product key. The first test reads an
 * empty store, then writes values through a separate registry object and reads them again through
 * the same settings object. The second puts a FIFO where the store file belongs, so that an
 * unreadable store must show as an exception and not as an absent value.
 */
#include "host/host_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "settings_store.h"

namespace {

using System::AnsiString;

AnsiString N(const char* utf8) { return platform::AnsiFromUtf8(utf8); }

class RegistryHostSettingsTest : public sbrep::testing::SettingsStoreTest {
 protected:
  // Creates the key path when it is missing. A failed ASSERT_TRUE leaves this helper only, not the
  // test that called it.
  static void Put(const char* key_utf8, const char* name_utf8, const char* text_utf8) {
    platform::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(N(key_utf8), true));
    registry.WriteString(N(name_utf8), N(text_utf8));
  }
};

// What the run reads: a string of another kind or a missing key is absent, the
// document's values come whole as wide text, and nothing is created.
TEST_F(RegistryHostSettingsTest, AbsentValuesAndWideTextWithoutCreatingKeys) {
  host::HostSettings& settings = host::RegistryHostSettings();
  const host::SettingNames& names = host::Settings();
  EXPECT_EQ(host::ReadTaxpayerName(settings), u"");
  EXPECT_EQ(settings.ReadInteger(names.system_key, names.year), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(store_)) << "a read made the store";

  // The first character is U+20BB7, which takes two UTF-16 units, so a lost or halved character
  // fails the comparison below.
  Put("SOFTWARE\\Orvantis\\Quillmark\\税卡", "纳税人名称", "𠮷野家 & Co");
  Put("SOFTWARE\\Orvantis\\Quillmark\\系统参数", "所属年度", "2026");
  EXPECT_EQ(host::ReadTaxpayerName(settings), u"\U00020BB7野家 & Co");
  EXPECT_EQ(settings.ReadInteger(names.system_key, names.year), std::nullopt);  // a text
  EXPECT_EQ(settings.ReadString(names.system_key, names.year), N("2026"));

  // Opening without creation before and after the read shows that the read itself added no key.
  platform::TRegistry registry;
  EXPECT_FALSE(registry.OpenKey(N("SOFTWARE\\Orvantis\\Quillmark\\数据接口"), false));
  EXPECT_EQ(host::ReadNamespaceBase(settings), u"http://schemas.accounting.org.cn");
  EXPECT_FALSE(registry.OpenKey(N("SOFTWARE\\Orvantis\\Quillmark\\数据接口"), false));
}

TEST_F(RegistryHostSettingsTest, AStoreThatCannotBeReadIsAFailureNotAbsence) {
  ASSERT_EQ(mkfifo(store_.c_str(), 0600), 0);
  try {
    host::ReadTaxpayerName(host::RegistryHostSettings());
    FAIL() << "read a FIFO as a store";
  } catch (const platform::ERegistryUnreadable& error) {
    EXPECT_NE(error.Message().str().find(store_.string()), std::string::npos);
  }
}

}  // namespace
