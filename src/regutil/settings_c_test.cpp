// The C settings exports where only the native store can make them fail: a
// refused write comes back as a status with the store's reason, and the old
// value stays. (Their main paths run in the C test program, natively and under
// Wine.)
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "sbrep/regutil.h"
#include "sbrep/settings.h"

namespace {

namespace fs = std::filesystem;

TEST(SettingsCTest, ARefusedWriteIsAStatusWithItsReason) {
  char pattern[] = "/tmp/sbrep_settings_c_XXXXXX";
  const fs::path folder = mkdtemp(pattern);
  const fs::path store = folder / "registry.db";
  platform::SetRegistryStorePath(platform::AnsiFromUtf8(store.string()));
  ASSERT_EQ(SbrepRegistryPutString("W", "v", "old", "", nullptr, 0, nullptr), SBREP_OK);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(store.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TRIGGER refuse_insert BEFORE INSERT ON registry_value BEGIN "
                         "SELECT RAISE(ABORT, 'disk refused'); END;"
                         "CREATE TRIGGER refuse_update BEFORE UPDATE ON registry_value BEGIN "
                         "SELECT RAISE(ABORT, 'disk refused'); END;",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);

  const SbrepFormPosition place = {1, 2, 3, 4, 0, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  char previous[16] = "unchanged";
  int previous_number = 5;
  const std::vector<std::function<int()>> writes = {
      [&] {
        return SbrepRegistryPutString("W", "v", "new", "", previous, sizeof previous, nullptr);
      },
      [&] { return SbrepRegistryPutInteger("W", "v", 1, "", &previous_number); },
      [&] { return SbrepSaveFormPos("F", &place, ""); },
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(writes[i](), SBREP_ERROR_WRITE);
    EXPECT_NE(std::string(SbrepGetLastSettingsError()).find("disk refused"), std::string::npos)
        << SbrepGetLastSettingsError();
  }
  EXPECT_STREQ(previous, "unchanged");
  EXPECT_EQ(previous_number, 5);
  EXPECT_EQ(RegistryGetString("W", "v", "D", ""), "old");
  // The next call that succeeds clears the reason.
  int value = 0;
  EXPECT_EQ(SbrepRegistryGetInteger("W", "v", 3, "", &value), SBREP_OK);
  EXPECT_STREQ(SbrepGetLastSettingsError(), "");

  platform::SetRegistryStorePath(System::AnsiString());
  fs::remove_all(folder);
}

}  // namespace
