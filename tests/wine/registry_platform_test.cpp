// What only TRegistry's advapi32 backend has, under Wine; what both backends
// answer alike is in tests/contract/registry_contract_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

constexpr char kRoot[] = "SOFTWARE\\SbrepRegistryTest";

AnsiString N(const char* utf8) { return AnsiFromUtf8(utf8); }

class RegistryWin32Test : public ::testing::Test {
 protected:
  void SetUp() override { RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\SbrepRegistryTest"); }
  void TearDown() override {
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\SbrepRegistryTest");
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\SbrepRegistryTest");
  }
};

// The path rules are the registry's contract tests; here, that the key a
// narrow path with a 0x5C trail byte names is the one Windows itself finds.
TEST_F(RegistryWin32Test, AChineseLevelIsTheKeyWindowsFinds) {
  TRegistry registry;
  // 乗 ends in the byte 0x5C in code page 936: still one level.
  ASSERT_TRUE(registry.OpenKey(AnsiString(kRoot) + N("\\乗"), true));
  registry.WriteString("", "x");
  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\SbrepRegistryTest\\乗", 0, KEY_READ, &key),
      ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryWin32Test, AFailedWriteSaysWhatAndWhy) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(AnsiString(kRoot), true));
  const AnsiString too_long(std::string(16384, 'v'));
  try {
    registry.WriteString(too_long, "x");
    FAIL() << "no error";
  } catch (const Sysutils::ERegistryError& error) {
    const std::string message = Utf8FromAnsi(error.Message().view());
    EXPECT_EQ(message.rfind("写入注册表值“vvv", 0), 0u) << message;
    // What Windows said, from FormatMessage, after the value and key.
    EXPECT_NE(message.find("SbrepRegistryTest）失败："), std::string::npos) << message;
    EXPECT_GT(message.size(), message.find("失败：") + std::string("失败：").size());
  }
  EXPECT_EQ(registry.ReadString(too_long), "");
  EXPECT_FALSE(registry.DeleteValue(too_long));
  TRegistry closed;
  EXPECT_THROW(closed.WriteInteger("x", 1), Sysutils::ERegistryError);
  EXPECT_EQ(closed.GetDataType("x"), RegDataType::kNone);
}

// Reads of one key in one process, one after the other as a host's exports
// make them: each sees the key as it is now, whatever happened to it between
// (its values changed, the key deleted, the key made again).
TEST_F(RegistryWin32Test, EachReadSeesTheKeyAsItIsNow) {
  const AnsiString path = AnsiString(kRoot) + N("\\税卡");
  const auto read = [&]() -> std::string {
    TRegistry registry;
    if (!registry.OpenKeyReadOnly(path)) return "no key";
    const std::vector<TRegistry::Value> values = registry.ReadValues({"code", "year"});
    std::string seen;
    for (const TRegistry::Value& value : values) {
      if (value.kind == RegDataType::kNone) {
        seen += "-;";
      } else if (value.integer) {
        seen += std::to_string(*value.integer) + ";";
      } else {
        seen += Utf8FromAnsi(AnsiFromWide(value.text).view()) + ";";
      }
    }
    Classes::TStringList names;
    registry.GetValueNames(names);
    seen += std::to_string(names.Count());
    return registry.HasCurrentKey() ? seen : seen + " (gone)";
  };
  const auto write = [&](const char* code, int year) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(path, true));
    registry.WriteString("code", N(code));
    if (year) registry.WriteInteger("year", year);
  };
  const std::wstring wide = L"SOFTWARE\\SbrepRegistryTest\\税卡";

  EXPECT_EQ(read(), "no key");
  write("甲1", 2026);
  EXPECT_EQ(read(), "甲1;2026;2");
  write("乙2", 2027);
  EXPECT_EQ(read(), "乙2;2027;2");
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, wide.c_str()), ERROR_SUCCESS);
  EXPECT_EQ(read(), "-;-;0 (gone)");
  EXPECT_EQ(read(), "no key");
  write("丙3", 0);
  EXPECT_EQ(read(), "丙3;-;1");
  // Deleted and made again between two reads.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, wide.c_str()), ERROR_SUCCESS);
  write("丁4", 2028);
  EXPECT_EQ(read(), "丁4;2028;2");
  // A reader that holds the key while another finds it deleted keeps reading.
  TRegistry holder;
  ASSERT_TRUE(holder.OpenKeyReadOnly(path));
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, wide.c_str()), ERROR_SUCCESS);
  EXPECT_EQ(read(), "-;-;0 (gone)");
  write("戊5", 0);
  EXPECT_EQ(Utf8FromAnsi(holder.ReadString("code").view()), "戊5");
}

}  // namespace
}  // namespace platform
