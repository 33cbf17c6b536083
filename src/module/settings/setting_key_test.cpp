/*
 * Runs SettingKey against a real settings store, whose path the fixture supplies as store_. The
 * tests cover the three states an open can end in: open, missing and unreadable. They also check
 * what a read reports for each stored kind, and the failure note that constructor and caller share
 * on one thread. The last test only joins strings and needs no store.
 */
#include "settings/setting_key.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "settings/product_key.h"
#include "settings_store.h"

namespace settings {
namespace {

namespace fs = std::filesystem;
using platform::RegDataType;

using SettingKeyTest = sbrep::testing::SettingsStoreTest;

// Only kCreate makes anything: not even the store file comes into being for
// the other two, and a read-only key refuses writes.
TEST_F(SettingKeyTest, OnlyCreateMakesKeysOrTheStore) {
  for (const KeyAccess access : {KeyAccess::kReadOnly, KeyAccess::kReadWrite}) {
    SettingKey key("SOFTWARE\\A\\B", access);
    EXPECT_FALSE(key.IsOpen());
    // A store that does not exist counts as a missing key, not as an unreadable registry, so the
    // read below gives kNone instead of throwing.
    EXPECT_FALSE(key.IsUnreadable());
    EXPECT_EQ(key.Read("v").kind, RegDataType::kNone);
    EXPECT_FALSE(key.DeleteValue("v"));
    // Even kReadWrite fails here: it does not create the key, so there is none to write to.
    EXPECT_THROW(key.WriteString("v", "x"), Sysutils::ERegistryError);
  }
  EXPECT_FALSE(fs::exists(store_));

  {
    // The block ends the writing key's life before the same path is opened read only.
    SettingKey created("SOFTWARE\\A\\B", KeyAccess::kCreate);
    ASSERT_TRUE(created.IsOpen());
    created.WriteString("v", "x");
  }
  SettingKey read_only("SOFTWARE\\A\\B", KeyAccess::kReadOnly);
  ASSERT_TRUE(read_only.IsOpen());
  EXPECT_THROW(read_only.WriteString("v", "y"), Sysutils::ERegistryError);
  // The refused write must have left the first text in place.
  EXPECT_EQ(NarrowText(read_only.Read("v")), AnsiString("x"));
}

TEST_F(SettingKeyTest, WhatAReadFindsForEachStoredKind) {
  SettingKey key("SOFTWARE\\K", KeyAccess::kCreate);
  ASSERT_TRUE(key.IsOpen());
  key.WriteString("string", platform::AnsiFromUtf8("北京示例"));
  key.WriteInteger("integer", -7);
  // SettingKey offers no write for expandable strings or binary data, so a second registry object
  // on the same key stores them.
  platform::TRegistry raw;
  ASSERT_TRUE(raw.OpenKey("SOFTWARE\\K", false));
  raw.WriteExpandString("expandable", "%TEMP%\\x");
  const unsigned char bytes[] = {1, 2};
  raw.WriteBinaryData("binary", bytes, sizeof bytes);

  struct Case {
    const char* name;
    ValueKind kind;
    std::optional<std::string> text;  // UTF-8
    std::optional<int> integer;
  };
  const Case cases[] = {
      {"missing", ValueKind::kMissing, std::nullopt, std::nullopt},
      {"string", ValueKind::kString, "北京示例", std::nullopt},
      {"expandable", ValueKind::kString, "%TEMP%\\x", std::nullopt},
      {"integer", ValueKind::kInteger, std::nullopt, -7},
      {"binary", ValueKind::kOther, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const StoredValue value = key.Read(AnsiString(c.name));
    EXPECT_EQ(KindOf(value), c.kind);
    const std::optional<AnsiString> text = NarrowText(value);
    // Stops the case on a mismatch, since the text is dereferenced below.
    ASSERT_EQ(text.has_value(), c.text.has_value());
    if (c.text) {
      EXPECT_EQ(platform::Utf8FromAnsi(text->view()), *c.text);
    }
    // Compares optionals: every row but "integer" expects no number at all, which differs from 0.
    EXPECT_EQ(value.integer, c.integer);
  }
}

// A store that cannot be read is told apart from a missing key, and the
// read says why; a failure the caller noted before an open that notes
// nothing stays noted.
TEST_F(SettingKeyTest, AStoreThatCannotBeReadIsNoMissingKey) {
  // No store exists yet, so the open below finds a missing key and notes nothing. The constructor
  // has cleared "earlier" by then and has to put it back.
  platform::NoteRegistryFailure(AnsiString("earlier"));
  { const SettingKey missing("SOFTWARE\\K", KeyAccess::kReadOnly); }
  EXPECT_EQ(platform::RegistryFailure(), AnsiString("earlier"));

  // The FIFO occupies the store's path without being a regular file, so even kCreate can neither
  // read a store there nor make one.
  ASSERT_EQ(mkfifo(store_.c_str(), 0600), 0);
  for (const KeyAccess access : {KeyAccess::kReadOnly, KeyAccess::kReadWrite, KeyAccess::kCreate}) {
    const SettingKey key("SOFTWARE\\K", access);
    EXPECT_FALSE(key.IsOpen());
    ASSERT_TRUE(key.IsUnreadable());
    EXPECT_NE(key.Failure().Message().str().find(store_.string()), std::string::npos);
    EXPECT_THROW(key.Read("v"), platform::ERegistryUnreadable);
  }
  // The failed opens leave their note on this thread, where it would outlast the test.
  platform::ClearRegistryFailure();
}

// The first expectation holds only while no host key is published, because an empty product would
// otherwise take the host's path.
TEST(SettingKeyPathTest, TheTwoPathRules) {
  EXPECT_EQ(SettingKeyPath("", "A\\B"), AnsiString("SOFTWARE\\Orvantis\\Quillmark\\A\\B"));
  EXPECT_EQ(SettingKeyPath("SOFTWARE\\X\\", "A"), AnsiString("SOFTWARE\\X\\A"));
  // The maker path takes the product as it is, even a complete path.
  EXPECT_EQ(MakerSettingKeyPath("SOFTWARE\\X\\", "A"),
            AnsiString("SOFTWARE\\Orvantis\\SOFTWARE\\X\\\\A"));
  // An empty product still gets its separator: "SOFTWARE\Orvantis\" + "" + "\" + "A" has two
  // backslashes in a row.
  EXPECT_EQ(MakerSettingKeyPath("", "A"), AnsiString("SOFTWARE\\Orvantis\\\\A"));
}

}  // namespace
}  // namespace settings
