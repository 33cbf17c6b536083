// TRegistry's advapi32 backend under Wine, held to the answers the native
// store gives (src/platform/registry_test.cpp).
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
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

std::vector<std::string> Names(const TRegistry& registry) {
  Classes::TStringList names;
  registry.GetValueNames(names);
  std::vector<std::string> out;
  for (int i = 0; i < names.Count(); ++i) out.push_back(Utf8FromAnsi(names.Strings(i).view()));
  return out;
}

TEST_F(RegistryWin32Test, ValueKindsAndWhatEachReadGives) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(AnsiString(kRoot) + "\\Kinds", true));
  registry.WriteString("plain", N("文本"));
  registry.WriteExpandString("expand", "%SystemRoot%\\x");
  registry.WriteString("nul", AnsiString(std::string("ab\0cd", 5)));
  registry.WriteInteger("number", -5);
  const unsigned char bytes[] = {1, 2, 3, 4};
  registry.WriteBinaryData("binary", bytes, sizeof bytes);
  struct Case {
    const char* name;
    RegDataType kind;
    std::optional<std::string> string;
    std::optional<int> integer;
  };
  const Case cases[] = {
      {"plain", RegDataType::kString, "文本", std::nullopt},
      {"PLAIN", RegDataType::kString, "文本", std::nullopt},
      {"expand", RegDataType::kExpandString, "%SystemRoot%\\x", std::nullopt},
      {"nul", RegDataType::kString, "ab", std::nullopt},
      {"number", RegDataType::kInteger, std::nullopt, -5},
      {"binary", RegDataType::kBinary, std::nullopt, std::nullopt},
      {"missing", RegDataType::kNone, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry.GetDataType(c.name), c.kind);
    if (c.string) {
      EXPECT_EQ(Utf8FromAnsi(registry.ReadString(c.name).view()), *c.string);
    } else {
      EXPECT_THROW(registry.ReadString(c.name), Sysutils::ERegistryError);
    }
    if (c.integer) {
      EXPECT_EQ(registry.ReadInteger(c.name), *c.integer);
    } else {
      EXPECT_THROW(registry.ReadInteger(c.name), Sysutils::ERegistryError);
    }
  }
  EXPECT_TRUE(registry.DeleteValue("Binary"));
  EXPECT_FALSE(registry.DeleteValue("binary"));
}

TEST_F(RegistryWin32Test, PathRulesAsInTheNativeStore) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(AnsiString(kRoot) + "\\A\\\\B\\", true));
    registry.WriteString("where", "A\\B");
  }
  const std::string root = kRoot;
  struct Case {
    std::string path;
    bool opens;
  };
  const Case cases[] = {
      {root + "\\A\\B", true},       {"\\" + root + "\\a\\b", true},
      {root + "\\\\A\\B\\\\", true}, {"\\\\" + root + "\\A\\B", false},
      {root + "\\A\\C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TRegistry registry;
    EXPECT_EQ(registry.OpenKey(AnsiString(c.path), false), c.opens);
    if (c.opens) {
      EXPECT_EQ(registry.ReadString("where"), "A\\B");
    }
  }
  TRegistry registry;
  EXPECT_TRUE(registry.OpenKey(AnsiString(root + "\\" + std::string(255, 'k')), true));
  EXPECT_FALSE(registry.OpenKey(AnsiString(root + "\\" + std::string(256, 'k')), true));
  // 乗 ends in the byte 0x5C in code page 936: still one level.
  ASSERT_TRUE(registry.OpenKey(AnsiString(root) + N("\\乗"), true));
  registry.WriteString("", "x");
  HKEY key = nullptr;
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\SbrepRegistryTest\\乗", 0, KEY_READ, &key),
      ERROR_SUCCESS);
  RegCloseKey(key);
}

TEST_F(RegistryWin32Test, ListingAndTheDefaultValue) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(AnsiString(kRoot) + N("\\路径"), true));
  EXPECT_EQ(Names(registry), std::vector<std::string>{});
  registry.WriteString("", "C:\\App\\");
  registry.WriteInteger(N("二"), 2);
  EXPECT_EQ(registry.ReadString(""), "C:\\App\\");
  std::vector<std::string> names = Names(registry);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"", "二"}));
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

// The host context reads the machine's settings this way, so that a user who
// may not change them can still export.
TEST_F(RegistryWin32Test, ReadOnlyOpeningReadsButNeitherCreatesNorWrites) {
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKeyReadOnly(AnsiString(kRoot) + "\\Missing"));
  EXPECT_FALSE(registry.OpenKey(AnsiString(kRoot) + "\\Missing", false)) << "nothing was created";

  ASSERT_TRUE(registry.OpenKey(AnsiString(kRoot) + "\\Card", true));
  registry.WriteString(N("纳税人识别号"), "123");
  ASSERT_TRUE(registry.OpenKeyReadOnly(AnsiString(kRoot) + "\\card"));
  EXPECT_EQ(registry.ReadString(N("纳税人识别号")), "123");
  EXPECT_THROW(registry.WriteString("other", "x"), Sysutils::ERegistryError);
}

}  // namespace
}  // namespace platform
