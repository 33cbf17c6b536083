#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/registry_common.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "test_files.h"
#include "unprivileged.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

AnsiString N(const char* utf8) { return AnsiFromUtf8(utf8); }

// A store file of its own for every test.
class RegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = folder_ / "registry.db";
    SetRegistryStorePath(AnsiFromUtf8(store_.string()));
  }
  void TearDown() override { SetRegistryStorePath(AnsiString()); }

  // Runs SQL straight on the store file, as the sqlite3 tool would.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  std::vector<std::string> SqlRows(const std::string& sql) {
    sqlite3* db = nullptr;
    std::vector<std::string> rows;
    EXPECT_EQ(sqlite3_open(store_.c_str(), &db), SQLITE_OK);
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
          std::string row;
          for (int i = 0; i < columns; ++i)
            row += (i ? "|" : "") + std::string(values[i] ? values[i] : "NULL");
          static_cast<std::vector<std::string>*>(out)->push_back(row);
          return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
  }

  // Drops the process's connection to the store, so that the next use opens
  // the file anew, as another process would.
  void Reconnect() {
    SetRegistryStorePath(AnsiFromUtf8((folder_ / "elsewhere.db").string()));
    TRegistry elsewhere;
    EXPECT_FALSE(elsewhere.OpenKeyReadOnly("Software"));
    SetRegistryStorePath(AnsiFromUtf8(store_.string()));
  }

  sbrep::testing::TempDir temp_{"sbrep_registry_"};
  fs::path folder_ = temp_.path();
  fs::path store_;
};

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Names(const TRegistry& registry) {
  Classes::TStringList names;
  registry.GetValueNames(names);
  std::vector<std::string> out;
  for (int i = 0; i < names.Count(); ++i) out.push_back(Utf8FromAnsi(names.Strings(i).view()));
  return out;
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreLetterCase) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(N("Software\\Maker\\Straße\\Ключ\\ａｂ"), true));
    registry.WriteString("Value", "first");
    registry.WriteInteger(N("纳税人名称"), 7);
  }
  TRegistry registry;
  ASSERT_TRUE(
      registry.OpenKey(N("SOFTWARE\\maker\\STRASSE"), true));  // another key: ß has no capital
  EXPECT_EQ(registry.GetDataType("value"), RegDataType::kNone);
  ASSERT_TRUE(registry.OpenKey(N("software\\MAKER\\STRAßE\\кЛЮЧ\\ＡＢ"), false));
  EXPECT_EQ(registry.ReadString("VALUE"), "first");
  EXPECT_EQ(registry.ReadInteger(N("纳税人名称")), 7);
  // The spelling first written stays, also after a write under another spelling.
  registry.WriteString("VALUE", "second");
  EXPECT_EQ(Names(registry), (std::vector<std::string>{"Value", "纳税人名称"}));
  EXPECT_EQ(registry.ReadString("value"), "second");
}

// Opening the store finds its first keys in one read; the keys beyond them, and
// those another process creates later, are looked up when opened. Each is its
// own key, also where names repeat at other levels.
TEST_F(RegistryTest, KeysFoundAtOpenAndLaterAreEachTheirOwn) {
  std::vector<std::string> keys = {"A", "A\\B", "B", "B\\A", "A\\B\\A"};
  for (int i = 0; i < 70; ++i) keys.push_back("Many\\K" + std::to_string(i));
  keys.push_back("Late\\B");
  for (const std::string& key : keys) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
    registry.WriteString("v", key);
  }
  Reconnect();
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("A"));
  }
  // Another process adds B\New once this one has the store open.
  Sql("INSERT INTO registry_key (parent, name, folded) "
      "SELECT id, 'New', 'NEW' FROM registry_key WHERE parent = 1 AND folded = 'B';"
      "INSERT INTO registry_value (key, name, folded, type, data) "
      "SELECT max(id), 'v', 'V', 1, 'B\\New' FROM registry_key;");
  keys.push_back("B\\New");
  for (const std::string& key : keys) {
    SCOPED_TRACE(key);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(key));
    EXPECT_EQ(registry.ReadString("v").str(), key);
  }
  TRegistry registry;
  EXPECT_TRUE(registry.OpenKeyReadOnly("a\\b\\a"));
  for (const char* missing : {"A\\A", "B\\B", "Late\\A", "Many\\K70"}) {
    EXPECT_FALSE(registry.OpenKeyReadOnly(missing)) << missing;
  }
}

// The open reads the store's first rows (keys and values) at once: values
// beyond them (by count or by size) are looked up, a value another process
// changes afterwards is read anew, names written by other programs in their
// folded form match, and a store left in WAL mode by an earlier version is
// still recognised.
TEST_F(RegistryTest, ValuesReadAtOpenAndBeyondThem) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Large", true));
    registry.WriteString("large", std::string(100000, 'x'));
    registry.WriteString("after", "found");
  }
  Reconnect();
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("SOFTWARE\\Large"));
    EXPECT_EQ(registry.ReadString("after"), "found");
    EXPECT_EQ(registry.ReadString("large").Length(), 100000);
  }
  for (const char* key : {"SOFTWARE\\Big", "SOFTWARE\\Small", "SOFTWARE\\Case"}) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(key, true));
  }
  Sql("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 299) "
      "INSERT INTO registry_value (key, name, folded, type, data) "
      "SELECT (SELECT id FROM registry_key WHERE folded = 'BIG'), 'v' || i, 'V' || i, 4, i FROM n;"
      "INSERT INTO registry_value (key, name, folded, type, data) "
      "SELECT id, 'v0', 'V0', 1, 'small' FROM registry_key WHERE folded = 'SMALL';"
      "INSERT INTO registry_value (key, name, folded, type, data) "
      "SELECT id, 'Àÿāľσςёａ', 'ÀŸĀĽΣΣЁＡ', 1, 'folded' FROM registry_key WHERE folded = 'CASE';");
  for (const bool wal : {false, true}) {
    SCOPED_TRACE(wal);
    const int base = wal ? 1000 : 0;  // the first round's change below
    if (wal) Sql("PRAGMA journal_mode = WAL");
    Reconnect();
    {
      const RegistryReadsTogether together;
      TRegistry big;
      ASSERT_TRUE(big.OpenKeyReadOnly("software\\big"));
      const std::vector<TRegistry::Value> values = big.ReadValues({"v0", "V299", "v300"});
      EXPECT_EQ(values[0].integer, base);
      EXPECT_EQ(values[1].integer, base + 299);
      EXPECT_EQ(values[2].kind, RegDataType::kNone);
      TRegistry small;
      ASSERT_TRUE(small.OpenKeyReadOnly("SOFTWARE\\SMALL"));
      EXPECT_EQ(small.ReadString("V0"), "small");
      TRegistry folded;
      ASSERT_TRUE(folded.OpenKeyReadOnly("software\\case"));
      EXPECT_EQ(Utf8FromAnsi(folded.ReadString(N("àŸĀĽΣσЁＡ")).view()), "folded");
    }
    Sql("UPDATE registry_value SET data = data + 1000 WHERE type = 4 AND name IN ('v0', 'v299')");
    TRegistry big;
    ASSERT_TRUE(big.OpenKeyReadOnly("SOFTWARE\\Big"));
    EXPECT_EQ(big.ReadInteger("v0"), base + 1000);
    EXPECT_EQ(big.ReadInteger("v299"), base + 1299);
  }
}

TEST_F(RegistryTest, KindsWrittenByOtherProgramsAreUnreadable) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Other", true));
  }
  // REG_MULTI_SZ, REG_QWORD, and an integer kind holding no number.
  Sql("INSERT INTO registry_value (key, name, folded, type, data) SELECT id, 'multi', 'MULTI', 7, "
      "'a' FROM registry_key WHERE folded = 'OTHER';"
      "INSERT INTO registry_value (key, name, folded, type, data) SELECT id, 'qword', 'QWORD', 11, "
      "5 FROM registry_key WHERE folded = 'OTHER';"
      "INSERT INTO registry_value (key, name, folded, type, data) SELECT id, 'bad', 'BAD', 4, "
      "'12' FROM registry_key WHERE folded = 'OTHER';");
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Other", false));
  EXPECT_EQ(registry.GetDataType("multi"), RegDataType::kOther);
  EXPECT_EQ(registry.GetDataType("qword"), RegDataType::kOther);
  EXPECT_THROW(registry.ReadString("multi"), Sysutils::ERegistryError);
  EXPECT_THROW(registry.ReadInteger("qword"), Sysutils::ERegistryError);
  EXPECT_THROW(registry.ReadInteger("bad"), Sysutils::ERegistryError);
}

TEST_F(RegistryTest, DefaultValueDeleteAndListing) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(N("SOFTWARE\\Orvantis\\Quillmark\\路径"), true));
  EXPECT_EQ(Names(registry), std::vector<std::string>{});
  registry.WriteString("zeta", "z");
  registry.WriteString("", "C:\\App\\");
  registry.WriteInteger("Alpha", 1);
  EXPECT_EQ(registry.ReadString(""), "C:\\App\\");
  EXPECT_EQ(Names(registry), (std::vector<std::string>{"zeta", "", "Alpha"}));
  EXPECT_TRUE(registry.DeleteValue("ZETA"));
  EXPECT_FALSE(registry.DeleteValue("zeta"));
  EXPECT_TRUE(registry.DeleteValue(""));
  EXPECT_EQ(Names(registry), std::vector<std::string>{"Alpha"});
}

// The path rules both backends share are in the registry's contract tests; the
// store alone opens the hive itself and keeps every level as its own key row.
TEST_F(RegistryTest, PathRulesOfTheStore) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\A", true));
    ASSERT_TRUE(registry.OpenKey("", true));
    registry.WriteString("where", "hive");
  }
  for (const char* path : {"", "\\"}) {
    SCOPED_TRACE(path);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(path, false));
    EXPECT_EQ(registry.ReadString("where").str(), "hive");
  }
  TRegistry registry;
  // A Chinese name whose second byte in GB18030 is a backslash (0x5C) is one level.
  const AnsiString tricky = N("SOFTWARE\\乗");
  ASSERT_EQ(tricky.str().back(), '\\');
  ASSERT_TRUE(registry.OpenKey(tricky, true));
  EXPECT_EQ(SqlRows("SELECT name FROM registry_key WHERE parent = "
                    "(SELECT id FROM registry_key WHERE folded = 'SOFTWARE')"),
            (std::vector<std::string>{"A", "乗"}));
}

TEST_F(RegistryTest, NamesAtTheWindowsRegistrysLimits) {
  TRegistry registry;
  EXPECT_TRUE(registry.OpenKey(AnsiString("SOFTWARE\\" + std::string(255, 'k')), true));
  EXPECT_FALSE(registry.OpenKey(AnsiString("SOFTWARE\\" + std::string(256, 'k')), true));
  ASSERT_TRUE(registry.OpenKey(N("SOFTWARE\\长"), true));
  std::string longest;
  for (int i = 0; i < 16383; ++i) longest += "\xB3\xA4";  // 长 in GB18030
  registry.WriteInteger(AnsiString(longest), 1);
  EXPECT_EQ(registry.ReadInteger(AnsiString(longest)), 1);
  const AnsiString too_long(longest + "x");
  EXPECT_THROW(registry.WriteInteger(too_long, 1), Sysutils::ERegistryError);
  EXPECT_EQ(registry.ReadString(too_long), "");
  EXPECT_FALSE(registry.DeleteValue(too_long));
}

TEST_F(RegistryTest, FileIsPlainUtf8ForTheSqliteTool) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(N("SOFTWARE\\Orvantis\\Quillmark\\税卡"), true));
    registry.WriteString(N("纳税人名称"), N("某某公司"));
    registry.WriteInteger(N("所属年度"), 2024);
  }
  EXPECT_EQ(SqlRows("SELECT k.name, v.name, v.type, v.data FROM registry_value v "
                    "JOIN registry_key k ON k.id = v.key ORDER BY v.rowid"),
            (std::vector<std::string>{"税卡|纳税人名称|1|某某公司", "税卡|所属年度|4|2024"}));
  EXPECT_EQ(SqlRows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(SqlRows("PRAGMA journal_mode"), std::vector<std::string>{"delete"});
}

TEST_F(RegistryTest, TheStoreIsOpenedOnlyWhenAKeyIs) {
  { TRegistry registry; }
  EXPECT_FALSE(fs::exists(store_));
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKey("SOFTWARE", false));  // a look-up creates no store
  EXPECT_FALSE(fs::exists(store_));
  EXPECT_TRUE(registry.OpenKey("SOFTWARE", true));
  EXPECT_TRUE(fs::exists(store_));
}

// What OpenKeyReadOnly found, as the settings see it: a key, no key, or a
// store that could not be read and why.
std::string OpenOutcome(TRegistry& registry, const AnsiString& key) {
  ClearRegistryFailure();
  if (registry.OpenKeyReadOnly(key)) return "key";
  if (RegistryFailure().IsEmpty()) return "no key";
  return "failure: " + Utf8FromAnsi(RegistryFailure().view());
}

// A file that cannot be read as a store is a failure with its reason, never
// absent settings, and opens no key, for reading or for writing; a path that
// is not a regular file is refused before it is opened (a FIFO would block
// the open). Nothing is changed.
TEST_F(RegistryTest, AStoreThatCannotBeReadIsAFailureWithItsReason) {
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* reason;  // empty: absent, no failure
  };
  const auto write = [](std::string content) {
    return [content](const fs::path& path) {
      std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
    };
  };
  const auto sql = [this](std::string statements) {
    return [this, statements](const fs::path&) { Sql(statements); };
  };
  const Case cases[] = {
      {"no file", [](const fs::path&) {}, ""},
      {"an empty file", write(""), ""},
      {"text", write("Left=10,Top=20\n"), "file is not a database"},
      {"truncated header", write(std::string("SQLite format 3\0", 16)), "file is not a database"},
      {"another program's database", sql("CREATE TABLE notes (text TEXT)"),
       "不是本程序的注册表存储"},
      {"our id, a later schema",
       sql("PRAGMA application_id = 1396855367; PRAGMA user_version = 2; CREATE TABLE t (x)"),
       "不是本程序的注册表存储"},
      {"a FIFO", [](const fs::path& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "不是普通文件"},
      {"a folder", [](const fs::path& path) { fs::create_directory(path); }, "不是普通文件"},
      {"a link to /dev/zero", [](const fs::path& path) { fs::create_symlink("/dev/zero", path); },
       "不是普通文件"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(store_);
    c.make(store_);
    const std::string before = fs::is_regular_file(store_) ? FileBytes(store_) : "";
    TRegistry registry;
    const std::string outcome = OpenOutcome(registry, "SOFTWARE");
    if (*c.reason == '\0') {
      EXPECT_EQ(outcome, "no key");
      continue;
    }
    EXPECT_EQ(outcome.rfind("failure: ", 0), 0u) << outcome;
    EXPECT_NE(outcome.find(store_.string()), std::string::npos) << outcome;
    EXPECT_NE(outcome.find(c.reason), std::string::npos) << outcome;
    ClearRegistryFailure();
    EXPECT_FALSE(registry.OpenKey("SOFTWARE", true));
    EXPECT_FALSE(RegistryFailure().IsEmpty());
    EXPECT_THROW(registry.WriteString("x", "y"), Sysutils::ERegistryError);
    if (fs::is_regular_file(store_)) {
      EXPECT_EQ(FileBytes(store_), before);
    }
  }
}

// The store's header counts the commits made to it: two stores built with as
// many commits carry the same count.
std::uint32_t ChangeCounter(const fs::path& store) {
  const std::string bytes = FileBytes(store);
  std::uint32_t counter = 0;
  for (int i = 24; i < 28; ++i) counter = counter << 8 | static_cast<unsigned char>(bytes[i]);
  return counter;
}

// A store replaced under a running process: a backup copied over the file
// (the same inode, even the same change counter, the same keys under other
// ids) is read as what it now holds, and a write lands under the key it names
// there; a file moved over the path, or a file that is no store copied over
// it, fails the use of the key opened before. No kept id outlives its file.
TEST_F(RegistryTest, AStoreReplacedUnderARunningProcessIsNoticed) {
  const auto build = [this](const fs::path& path, std::vector<std::string> keys) {
    SetRegistryStorePath(AnsiFromUtf8(path.string()));
    for (const std::string& key : keys) {
      TRegistry registry;
      ASSERT_TRUE(registry.OpenKey("SOFTWARE\\" + key, true));
      registry.WriteString("v", key + " of " + path.filename().string());
    }
    SetRegistryStorePath(AnsiFromUtf8(store_.string()));
  };
  const fs::path backup = folder_ / "backup.db";
  build(backup, {"B", "A"});
  build(store_, {"A", "B"});
  ASSERT_EQ(ChangeCounter(store_), ChangeCounter(backup));
  struct stat info;
  ASSERT_EQ(stat(store_.c_str(), &info), 0);
  const ino_t inode = info.st_ino;

  TRegistry a;
  ASSERT_TRUE(a.OpenKey("SOFTWARE\\A", false));
  EXPECT_EQ(a.ReadString("v"), "A of registry.db");
  const std::string copy = FileBytes(backup);
  std::ofstream(store_, std::ios::binary | std::ios::trunc) << copy;
  ASSERT_EQ(stat(store_.c_str(), &info), 0);
  ASSERT_EQ(info.st_ino, inode);  // the same file, new content
  EXPECT_EQ(a.ReadString("v"), "A of backup.db");
  a.WriteString("w", "after the copy");
  TRegistry b;
  ASSERT_TRUE(b.OpenKey("SOFTWARE\\B", false));
  EXPECT_EQ(b.ReadString("v"), "B of backup.db");
  EXPECT_EQ(SqlRows("SELECT k.name, v.data FROM registry_value v JOIN registry_key k ON "
                    "k.id = v.key WHERE v.name = 'w'"),
            std::vector<std::string>{"A|after the copy"});

  // Moved over the path: the key opened before fails, a key opened now is in
  // the new file.
  build(folder_ / "moved.db", {"A"});
  fs::rename(folder_ / "moved.db", store_);
  EXPECT_THROW(a.ReadString("v"), ERegistryUnreadable);
  EXPECT_THROW(a.WriteString("v", "lost"), Sysutils::ERegistryError);
  TRegistry again;
  ASSERT_TRUE(again.OpenKey("SOFTWARE\\A", false));
  EXPECT_EQ(again.ReadString("v"), "A of moved.db");

  // A file that is no store copied over it.
  fs::remove(folder_ / "other.db");
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((folder_ / "other.db").c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE notes (text TEXT)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  const std::string other = FileBytes(folder_ / "other.db");
  std::ofstream(store_, std::ios::binary | std::ios::trunc) << other;
  try {
    again.ReadString("v");
    ADD_FAILURE() << "read from a file that is no store";
  } catch (const ERegistryUnreadable& error) {
    EXPECT_NE(Utf8FromAnsi(error.Message().view()).find("不是注册表存储"), std::string::npos)
        << Utf8FromAnsi(error.Message().view());
  }
  EXPECT_EQ(FileBytes(store_), other);
}

// ExchangeString reads and writes in one transaction: another process's write
// cannot come between, and a write that `accept` turns down leaves the value.
TEST_F(RegistryTest, ExchangeReadsAndWritesInOneTransaction) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\K", true));
  registry.WriteString("v", "short");
  for (const bool accepted : {false, true}) {
    SCOPED_TRACE(accepted);
    // Another process, told to write the value while the exchange is between
    // its read and its write, and saying whether it could.
    int go[2];
    int result[2];
    ASSERT_EQ(pipe(go), 0);
    ASSERT_EQ(pipe(result), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      setenv("SBREP_REGISTRY_BUSY_MS", "50", 1);
      char byte = 0;
      if (read(go[0], &byte, 1) != 1) _exit(1);
      byte = 'W';
      try {
        TRegistry other;
        if (!other.OpenKey("SOFTWARE\\K", false)) byte = 'N';
        other.WriteString("v", "a much longer value");
      } catch (const Sysutils::ERegistryError&) {
        byte = 'B';
      }
      _exit(write(result[1], &byte, 1) == 1 ? 0 : 1);
    }
    char other = 0;
    const AnsiString previous = registry.ExchangeString("v", "new", [&](const AnsiString& stored) {
      EXPECT_EQ(stored, "short");
      EXPECT_EQ(write(go[1], "x", 1), 1);
      EXPECT_EQ(read(result[0], &other, 1), 1);
      return accepted;
    });
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    for (int fd : {go[0], go[1], result[0], result[1]}) close(fd);
    EXPECT_EQ(other, 'B');  // busy: it could not write in between
    EXPECT_EQ(previous, "short");
    EXPECT_EQ(registry.ReadString("v"), accepted ? "new" : "short");
    registry.WriteString("v", "short");
  }
  // A value of another kind reads as the empty text and is replaced.
  registry.WriteInteger("n", 5);
  EXPECT_EQ(registry.ExchangeString("n", "text", [](const AnsiString&) { return true; }), "");
  EXPECT_EQ(registry.ReadString("n"), "text");
}

// Reads grouped by RegistryReadsTogether come from one state of the store:
// another writer waits until the group ends, not longer. A write of the
// group's own, or a read that fails, does not leave the store locked.
TEST_F(RegistryTest, ReadsTogetherSeeOneStateUntilTheyEnd) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\K", true));
    registry.WriteString("v", "one");
    registry.WriteInteger("n", 1);
  }
  // Another writer that does not wait.
  const auto other_writes = [&](const char* value) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(store_.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 0);
    const std::string sql =
        std::string("UPDATE registry_value SET data = '") + value + "' WHERE name = 'v'";
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return rc;
  };
  for (const bool fresh_connection : {true, false}) {
    SCOPED_TRACE(fresh_connection);
    if (fresh_connection) Reconnect();
    {
      const RegistryReadsTogether together;
      TRegistry registry;
      ASSERT_TRUE(registry.OpenKeyReadOnly("SOFTWARE\\K"));
      EXPECT_EQ(registry.ReadString("v"), fresh_connection ? "one" : "three");
      EXPECT_EQ(other_writes("two"), SQLITE_BUSY);
      TRegistry again;
      ASSERT_TRUE(again.OpenKeyReadOnly("software\\k"));
      EXPECT_EQ(again.ReadValues({"v", "n"})[1].integer, 1);
      EXPECT_EQ(other_writes("two"), SQLITE_BUSY);
    }
    EXPECT_EQ(other_writes("three"), SQLITE_OK);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("SOFTWARE\\K"));
    EXPECT_EQ(registry.ReadString("v"), "three");
  }
  {
    const RegistryReadsTogether together;
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\K", false));
    EXPECT_EQ(registry.ReadString("v"), "three");
    registry.WriteString("v", "four");
    EXPECT_EQ(registry.ReadString("v"), "four");
    EXPECT_THROW(registry.ReadInteger("v"), Sysutils::ERegistryError);
    EXPECT_EQ(other_writes("five"), SQLITE_OK);
    EXPECT_EQ(registry.ReadString("v"), "five");
    EXPECT_EQ(other_writes("six"), SQLITE_BUSY);
    registry.WriteString("v", "seven");  // on the connection that may write now
    EXPECT_EQ(registry.ReadString("v"), "seven");
  }
  EXPECT_EQ(other_writes("eight"), SQLITE_OK);
  {
    // Another store chosen while a key of this one is still open.
    const RegistryReadsTogether together;
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("SOFTWARE\\K"));
    EXPECT_EQ(registry.ReadString("v"), "eight");
    Reconnect();
    EXPECT_EQ(other_writes("nine"), SQLITE_OK);
  }
}

// A store another process holds locked is waited for as long as
// SBREP_REGISTRY_BUSY_MS says, then the use fails with its reason; once the
// lock is gone the same process reads it.
TEST_F(RegistryTest, ABusyStoreFailsAfterItsWaitWithTheReason) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\K", true));
    registry.WriteString("v", "stored");
  }
  Reconnect();
  int locked[2];
  int release[2];
  ASSERT_EQ(pipe(locked), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(store_.c_str(), &db);
    const int rc = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
    char byte = rc == SQLITE_OK ? 'L' : 'E';
    if (write(locked[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) _exit(1);
    _exit(0);  // the lock goes with the process
  }
  char byte = 0;
  ASSERT_EQ(read(locked[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'L');
  setenv("SBREP_REGISTRY_BUSY_MS", "50", 1);
  {
    TRegistry registry;
    const std::string outcome = OpenOutcome(registry, "SOFTWARE\\K");
    EXPECT_NE(outcome.find("database is locked（另一进程正在使用，已等待50毫秒）"),
              std::string::npos)
        << outcome;
  }
  ASSERT_EQ(write(release[1], "x", 1), 1);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  unsetenv("SBREP_REGISTRY_BUSY_MS");
  TRegistry registry;
  EXPECT_EQ(OpenOutcome(registry, "SOFTWARE\\K"), "key");
  EXPECT_EQ(registry.ReadString("v"), "stored");
  for (int fd : {locked[0], locked[1], release[0], release[1]}) close(fd);
}

TEST_F(RegistryTest, AFailedWriteThrowsAndChangesNothing) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\W", true));
  registry.WriteString("kept", "old");
  Sql("CREATE TRIGGER refuse BEFORE UPDATE ON registry_value BEGIN SELECT RAISE(ABORT, 'refused'); "
      "END");
  try {
    registry.WriteInteger("kept", 1);
    FAIL() << "no error";
  } catch (const Sysutils::ERegistryError& error) {
    EXPECT_NE(error.Message().str().find("refused"), std::string::npos) << error.what();
    EXPECT_NE(Utf8FromAnsi(error.Message().view()).find("kept"), std::string::npos);
  }
  EXPECT_EQ(registry.ReadString("kept"), "old");
}

TEST_F(RegistryTest, StoreFileChoice) {
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const auto restore = [](const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  };
  const auto registry_env = saved("SBREP_REGISTRY");
  const auto xdg = saved("XDG_CONFIG_HOME");
  const auto home = saved("HOME");

  const std::string config = (folder_ / "配置").string();
  setenv("SBREP_REGISTRY", (folder_ / "env.db").c_str(), 1);
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  setenv("HOME", (folder_ / "home").c_str(), 1);
  EXPECT_EQ(Utf8FromAnsi(RegistryStorePath().view()), store_.string());  // the set path first
  SetRegistryStorePath(AnsiString());
  EXPECT_EQ(Utf8FromAnsi(RegistryStorePath().view()), (folder_ / "env.db").string());
  unsetenv("SBREP_REGISTRY");
  EXPECT_EQ(Utf8FromAnsi(RegistryStorePath().view()), config + "/sbrep/registry.db");
  {
    TRegistry registry;  // creates the folder of the default file
    EXPECT_TRUE(registry.OpenKey("SOFTWARE", true));
  }
  EXPECT_TRUE(fs::exists(config + "/sbrep/registry.db"));
  setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored
  EXPECT_EQ(Utf8FromAnsi(RegistryStorePath().view()),
            (folder_ / "home").string() + "/.config/sbrep/registry.db");

  restore("SBREP_REGISTRY", registry_env);
  restore("XDG_CONFIG_HOME", xdg);
  restore("HOME", home);
}

// Several processes writing at once lose nothing: each writes its own values
// and counts its own counter up through read-modify-write.
TEST_F(RegistryTest, ConcurrentProcessesLoseNoWrite) {
  constexpr int kProcesses = 6;
  constexpr int kValues = 60;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int status = 0;
      try {
        for (int i = 0; i < kValues; ++i) {
          TRegistry registry;
          const std::string key = "SOFTWARE\\Load\\P" + std::to_string(p);
          if (!registry.OpenKey(key, true)) {
            status = 1;
            break;
          }
          registry.WriteString("v" + std::to_string(i), std::to_string(p * 1000 + i));
          TRegistry counter;
          if (!counter.OpenKey("SOFTWARE\\Load\\Counters", true)) {
            status = 1;
            break;
          }
          const std::string name = "c" + std::to_string(p);
          const int before = counter.ValueExists(name) ? counter.ReadInteger(name) : 0;
          counter.WriteInteger(name, before + 1);
        }
      } catch (...) {
        status = 2;
      }
      _exit(status);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  for (int p = 0; p < kProcesses; ++p) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Load\\P" + std::to_string(p), false));
    for (int i = 0; i < kValues; ++i) {
      ASSERT_EQ(registry.ReadString("v" + std::to_string(i)).str(), std::to_string(p * 1000 + i));
    }
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Load\\Counters", false));
    EXPECT_EQ(registry.ReadInteger("c" + std::to_string(p)), kValues);
  }
  EXPECT_EQ(SqlRows("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

std::vector<std::string> FolderNames(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Files that are no store, or not a store of this version: every use fails,
// and the file stays byte for byte as it was, with nothing beside it.
TEST_F(RegistryTest, AFileThatIsNoStoreIsNeverWritten) {
  struct Case {
    const char* what;
    std::string sql;  // run on a fresh database, then the file is what is tested
  } cases[] = {
      {"another program's database",
       "CREATE TABLE notes (text TEXT); INSERT INTO notes VALUES ('x')"},
      {"another application id", "PRAGMA application_id = 1234; CREATE TABLE t (x)"},
      {"our id, a later schema",
       "PRAGMA application_id = 1396855367; PRAGMA user_version = 2; "
       "CREATE TABLE registry_key (id)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(store_);
    Sql(c.sql);
    const std::string before = FileBytes(store_);
    {
      TRegistry registry;
      EXPECT_FALSE(registry.OpenKey("SOFTWARE", false));
      EXPECT_FALSE(registry.OpenKey("SOFTWARE", true));
      EXPECT_THROW(registry.WriteString("x", "y"), Sysutils::ERegistryError);
    }
    EXPECT_EQ(FileBytes(store_), before);
    EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{"registry.db"});
  }
}

// Reading opens the file once for the whole process and writes nothing: no
// journal appears beside it, and neither its bytes nor its time change.
TEST_F(RegistryTest, ReadsShareOneConnectionAndWriteNothing) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(N("SOFTWARE\\Orvantis\\Quillmark\\税卡"), true));
    registry.WriteString(N("纳税人名称"), N("某某公司"));
  }
  const std::string before = FileBytes(store_);
  struct stat stat_before;
  ASSERT_EQ(stat(store_.c_str(), &stat_before), 0);
  for (int i = 0; i < 5; ++i) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(N("SOFTWARE\\Orvantis\\Quillmark\\税卡")));
    EXPECT_EQ(Utf8FromAnsi(registry.ReadString(N("纳税人名称")).view()), "某某公司");
    EXPECT_THROW(registry.WriteString(N("纳税人名称"), "x"), Sysutils::ERegistryError);
  }
  int connections = 0;
  for (const auto& fd : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    if (fs::read_symlink(fd.path(), error) == store_) ++connections;
  }
  EXPECT_EQ(connections, 1);
  EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{"registry.db"});
  EXPECT_EQ(FileBytes(store_), before);
  struct stat stat_after;
  ASSERT_EQ(stat(store_.c_str(), &stat_after), 0);
  EXPECT_EQ(stat_after.st_mtim.tv_nsec, stat_before.st_mtim.tv_nsec);
}

// A store that its user may read but not write (the folder and the file), as
// on a read-only medium: reads work, writes fail with a reason, nothing changes.
TEST_F(RegistryTest, AStoreInAFolderTheUserCannotWriteIsReadable) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(N("SOFTWARE\\Q\\税卡"), true));
    registry.WriteString(N("纳税人识别号"), "91310105MA1FL2B63K");
    registry.WriteInteger("n", 7);
  }
  ASSERT_EQ(chmod(store_.c_str(), 0444), 0);
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  const std::string before = FileBytes(store_);
  EXPECT_EQ(RunUnprivileged([] {
              TRegistry registry;
              if (!registry.OpenKey(N("SOFTWARE\\Q\\税卡"), false)) return 1;
              if (registry.ReadString(N("纳税人识别号")).str() != "91310105MA1FL2B63K") return 2;
              if (registry.ReadInteger("n") != 7) return 3;
              try {
                registry.WriteInteger("n", 8);
                return 4;
              } catch (const Sysutils::ERegistryError& error) {
                if (Utf8FromAnsi(error.Message().view()).find("不能写入") == std::string::npos) {
                  return 5;
                }
              }
              if (registry.OpenKey("SOFTWARE\\New", true)) return 6;
              return 0;
            }),
            0);
  chmod(folder_.c_str(), 0700);
  EXPECT_EQ(FileBytes(store_), before);
  EXPECT_EQ(FolderNames(folder_), std::vector<std::string>{"registry.db"});
}

// A writer killed in the middle of a write leaves its journal; the next read
// rolls it back and sees the last committed value.
TEST_F(RegistryTest, AWriterKilledMidWriteLeavesTheLastCommittedValue) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("SOFTWARE\\K", true));
    registry.WriteString("v", "committed");
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    sqlite3_open(store_.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA cache_size = 1; BEGIN IMMEDIATE; UPDATE registry_value SET data = "
                 "'uncommitted'; CREATE TABLE filler AS WITH RECURSIVE n(i) AS (SELECT 1 UNION "
                 "ALL SELECT i + 1 FROM n WHERE i < 20000) SELECT i, randomblob(100) FROM n;",
                 nullptr, nullptr, nullptr);
    kill(getpid(), SIGKILL);
  }
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  ASSERT_TRUE(fs::exists(fs::path(store_.string() + "-journal")));
  // A user who may not write the folder cannot roll the journal back: the store
  // cannot be read, which is a failure that says why, not absent settings.
  ASSERT_EQ(chmod(folder_.c_str(), 0555), 0);
  EXPECT_EQ(RunUnprivileged([] {
              TRegistry registry;
              const std::string outcome = OpenOutcome(registry, "SOFTWARE\\K");
              return outcome.find("failure: ") == 0 ? 0 : 1;
            }),
            0);
  ASSERT_EQ(chmod(folder_.c_str(), 0700), 0);
  // First in a process of its own, which starts with a read-only connection as
  // every `sbrep reg get` does, then here, where the connection is writable.
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    TRegistry registry;
    const bool read =
        registry.OpenKey("SOFTWARE\\K", false) && registry.ReadString("v").str() == "committed";
    _exit(read ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(reader, &status, 0), reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\K", false));
  EXPECT_EQ(registry.ReadString("v").str(), "committed");
}

}  // namespace
}  // namespace platform
