// What only TRegistry's advapi32 backend has, under Wine; what both backends
// answer alike is in tests/contract/registry_contract_test.cpp.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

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

}  // namespace
}  // namespace platform
