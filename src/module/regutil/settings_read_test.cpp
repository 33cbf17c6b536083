// The read-only C settings calls against the native store: what the cases of
// c_api_test (natively and under Wine) cannot set up, a store that does not
// exist and one that cannot be read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/text/text.h"
#include "sbrep/settings.h"
#include "settings_store.h"

namespace {

using ReadOnlySettingsTest = sbrep::testing::SettingsStoreTest;

// A store that does not exist reads as holding nothing and is left not
// existing; a get of the same value makes it, as its contract says.
TEST_F(ReadOnlySettingsTest, TheReadOnlyCallsCreateNoStore) {
  char buffer[16];
  int kind = -1;
  int count = -1;
  int found = -1;
  EXPECT_EQ(SbrepRegistryReadString("K", "v", "", buffer, sizeof buffer, nullptr, &kind), SBREP_OK);
  EXPECT_EQ(kind, SBREP_VALUE_MISSING);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(SbrepRegistryReadInteger("K", "v", "", nullptr, &kind), SBREP_OK);
  EXPECT_EQ(SbrepRegistryReadValueNames("K", "", buffer, sizeof buffer, nullptr, &count, &found),
            SBREP_OK);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(std::filesystem::exists(store_));
  EXPECT_EQ(SbrepRegistryGetString("K", "v", "D", "", buffer, sizeof buffer, nullptr), SBREP_OK);
  EXPECT_TRUE(std::filesystem::exists(store_));
}

// A store that cannot be read (a FIFO in its place) is a status of its own
// with the reason, where the gets answer with their default; the outputs stay
// as they were.
TEST_F(ReadOnlySettingsTest, AStoreThatCannotBeReadIsAReadFailure) {
  ASSERT_EQ(mkfifo(store_.c_str(), 0600), 0);
  char buffer[16] = "unchanged";
  int number = 7;
  int kind = 9;
  int count = 9;
  const std::function<int()> reads[] = {
      [&] { return SbrepRegistryReadString("K", "v", "", buffer, sizeof buffer, nullptr, &kind); },
      [&] { return SbrepRegistryReadInteger("K", "v", "", &number, &kind); },
      [&] {
        return SbrepRegistryReadValueNames("K", "", buffer, sizeof buffer, nullptr, &count, &kind);
      },
  };
  for (const auto& read : reads) {
    EXPECT_EQ(read(), SBREP_ERROR_READ);
    const std::string reason = platform::Utf8FromAnsi(SbrepGetLastSettingsError());
    EXPECT_NE(reason.find(store_.string() + "”不是普通文件"), std::string::npos) << reason;
  }
  EXPECT_STREQ(buffer, "unchanged");
  EXPECT_EQ(number, 7);
  EXPECT_EQ(kind, 9);
  EXPECT_EQ(count, 9);
  EXPECT_EQ(SbrepRegistryGetInteger("K", "v", 42, "", &number), SBREP_OK);
  EXPECT_EQ(number, 42);
}

}  // namespace
