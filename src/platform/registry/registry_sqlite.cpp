// TRegistry natively: the local-machine hive kept in one SQLite file.
//
// Layout (readable with the sqlite3 tool; every text is UTF-8):
//   registry_key(id, parent, name, folded)   the key tree; id 1 is the hive
//   registry_value(key, name, folded, type, data)
// `folded` is the name in upper case, so that look-ups ignore letter case
// without a collation of our own; `name` keeps the spelling first written.
// `type` is the Windows value kind (REG_SZ 1, REG_EXPAND_SZ 2, REG_BINARY 3,
// REG_DWORD 4, ...); `data` is TEXT for the string kinds, INTEGER for REG_DWORD
// and BLOB otherwise. Values are listed in the order they were first written.
//
// Several processes may use the file at once: the rollback journal, a busy
// timeout, and BEGIN IMMEDIATE for every write so that no write is lost to a
// lock upgrade. synchronous=FULL makes every committed write durable. A busy
// store is waited for a bounded time (RegistryBusyTimeoutMs), then the use
// fails with its reason. Every use is one transaction that first checks that
// the file is still the one the connection opened and still a store, and
// drops the key ids it has kept once anyone else has written the file. Reading
// writes nothing: the file is opened read-only until the first write, so that
// a store in a folder the user may not write (or on a read-only medium) stays
// readable and no journal file appears beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <vector>

#include "platform/shared/failure_codes.h"
#include "platform/registry/registry.h"
#include "platform/registry/registry_common.h"
#include "platform/registry/sqlite_library.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

// "SBRG": tells our store from any other SQLite database, which is never touched.
constexpr int kApplicationId = 0x53425247;
constexpr int kSchemaVersion = 1;
constexpr int kDefaultBusyTimeoutMs = 10000;
constexpr long kMaxBusyTimeoutMs = 60000;
constexpr std::int64_t kHiveKeyId = 1;
// The Windows registry's limits, in UTF-16 units, kept so that both builds
// refuse the same names.
constexpr std::size_t kMaxValueNameLength = 16383;

// SQLite's functions; every call below comes after OpenStore has loaded them.
const SqliteLibrary& Sqlite() { return *LoadSqlite(); }

constexpr const char* kSchema = R"sql(
CREATE TABLE registry_key (
  id INTEGER PRIMARY KEY,
  parent INTEGER REFERENCES registry_key(id),
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  UNIQUE (parent, folded)
);
INSERT INTO registry_key (id, parent, name, folded) VALUES (1, NULL, '', '');
CREATE TABLE registry_value (
  key INTEGER NOT NULL REFERENCES registry_key(id),
  name TEXT NOT NULL,
  folded TEXT NOT NULL,
  type INTEGER NOT NULL,
  data,
  UNIQUE (key, folded)
);
)sql";

AnsiString g_store_path;

// The connection left open as the process ends (Store::~Store).
sqlite3* g_left_to_exit = nullptr;

// Upper case as the registry compares names: ASCII, Latin-1, Latin Extended-A,
// Greek, Cyrillic and the full-width Latin letters (Chinese has no case).
char16_t UpperCase(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<char16_t>(c - 32);
  if (c == 0xFF) return 0x178;
  if ((c >= 0x100 && c <= 0x12F) || (c >= 0x132 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
    return static_cast<char16_t>(c & ~1u);
  }
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c % 2 == 0) ? static_cast<char16_t>(c - 1) : c;
  }
  if (c == 0x3C2) return 0x3A3;
  if ((c >= 0x3B1 && c <= 0x3C1) || (c >= 0x3C3 && c <= 0x3CB))
    return static_cast<char16_t>(c - 32);
  if (c >= 0x430 && c <= 0x44F) return static_cast<char16_t>(c - 32);
  if (c >= 0x450 && c <= 0x45F) return static_cast<char16_t>(c - 80);
  if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<char16_t>(c - 32);
  return c;
}

// Folds UTF-8 text in place as the registry compares names (UpperCase of
// each character): every character UpperCase changes keeps the length of its
// UTF-8 form (two bytes, or three for the full-width letters), and characters
// beyond the 16-bit range have no case.
void FoldUtf8(std::string& text) {
  const std::size_t size = text.size();
  for (std::size_t i = 0; i < size;) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      if (b >= 'a' && b <= 'z') text[i] = static_cast<char>(b - 32);
      ++i;
    } else if ((b & 0xE0) == 0xC0 && i + 1 < size) {
      const auto c = static_cast<char16_t>(((b & 0x1F) << 6) | (text[i + 1] & 0x3F));
      const char16_t upper = UpperCase(c);
      if (upper != c && upper >= 0x80 && upper < 0x800) {
        text[i] = static_cast<char>(0xC0 | (upper >> 6));
        text[i + 1] = static_cast<char>(0x80 | (upper & 0x3F));
      }
      i += 2;
    } else if ((b & 0xF0) == 0xE0 && i + 2 < size) {
      const auto c = static_cast<char16_t>(((b & 0x0F) << 12) | ((text[i + 1] & 0x3F) << 6) |
                                           (text[i + 2] & 0x3F));
      const char16_t upper = UpperCase(c);
      if (upper != c && upper >= 0x800) {
        text[i] = static_cast<char>(0xE0 | (upper >> 12));
        text[i + 1] = static_cast<char>(0x80 | ((upper >> 6) & 0x3F));
        text[i + 2] = static_cast<char>(0x80 | (upper & 0x3F));
      }
      i += 3;
    } else {
      ++i;  // a four-byte character's bytes
    }
  }
}

// A value name as the store compares it: straight from the narrow text to
// folded UTF-8, with no UTF-16 on the way.
std::string FoldedName(const AnsiString& name) {
  std::string folded = Utf8FromAnsi(name.view());
  FoldUtf8(folded);
  return folded;
}

// A key path as the store finds it: the levels as given and folded, each
// followed by a backslash ("Software\Orvantis\", "SOFTWARE\ORVANTIS\"),
// and where each level ends in both (folding keeps the lengths).
struct KeyPath {
  std::string names;
  std::string folded;
  std::vector<std::size_t> ends;  // just after each level's backslash

  std::size_t Start(std::size_t level) const { return level == 0 ? 0 : ends[level - 1]; }
  std::string_view Name(std::size_t level) const {
    return std::string_view(names).substr(Start(level), ends[level] - Start(level) - 1);
  }
  std::string_view FoldedLevel(std::size_t level) const {
    return std::string_view(folded).substr(Start(level), ends[level] - Start(level) - 1);
  }
  // The folded path down to `level`, as Store::key_ids keeps it.
  std::string_view FoldedPrefix(std::size_t level) const {
    return std::string_view(folded).substr(0, ends[level]);
  }
};

// The levels of `key` by the rules of KeyPathLevels (registry_common.h),
// worked out on its UTF-8 form; a level's length counts UTF-16 units, as on
// Windows.
std::optional<KeyPath> ParseKeyPath(const AnsiString& key) {
  const std::string utf8 = Utf8FromAnsi(key.view());
  KeyPath parsed;
  parsed.names.reserve(utf8.size() + 1);
  const auto utf16_units = [](std::string_view level) {
    std::size_t units = 0;
    for (const char c : level) {
      const auto b = static_cast<unsigned char>(c);
      if ((b & 0xC0) != 0x80) units += b >= 0xF0 ? 2 : 1;
    }
    return units;
  };
  const bool valid =
      SplitKeyPath(std::string_view(utf8), utf16_units, [&](std::string_view level) {
        parsed.names.append(level).push_back('\\');
        parsed.ends.push_back(parsed.names.size());
      });
  if (!valid) return std::nullopt;
  parsed.folded = parsed.names;
  FoldUtf8(parsed.folded);
  return parsed;
}

struct DatabaseCloser {
  void operator()(sqlite3* db) const { Sqlite().close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

std::string StoreName(const std::string& path) { return "注册表存储“" + path + "”"; }

// Every SQLite failure becomes one exception: what was tried, what SQLite said.
// It counts as a store that cannot be read; a write reports its own failure as
// a failed write (TRegistry::Impl::Write).
std::string StoreErrorText(sqlite3* db, const std::string& what_utf8) {
  std::string reason = what_utf8 + "：" + Sqlite().errmsg(db);
  if ((Sqlite().extended_errcode(db) & 0xFF) == SQLITE_BUSY) {
    reason += "（另一进程正在使用，已等待" + std::to_string(RegistryBusyTimeoutMs()) + "毫秒）";
  }
  return reason;
}

// SQLite's extended result code and, when the store was busy, how long it was
// waited for in milliseconds (else empty): the last arguments of a store's
// failure.
std::vector<AnsiString> StoreErrorArguments(sqlite3* db) {
  const int code = Sqlite().extended_errcode(db);
  return {AnsiString(std::to_string(code)),
          AnsiString((code & 0xFF) == SQLITE_BUSY ? std::to_string(RegistryBusyTimeoutMs()) : "")};
}

[[noreturn]] void ThrowStoreError(sqlite3* db, const std::string& what_utf8) {
  throw ERegistryUnreadable(AnsiFromUtf8(StoreErrorText(db, what_utf8)), kStoreOperationFailed,
                            StoreErrorArguments(db));
}

// A prepared statement. With a `slot`, it is prepared once per connection and
// kept there (the look-ups run several times in every export, and preparing
// costs more than running them); it is only reset when this object goes.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql, sqlite3_stmt** slot = nullptr) : db_(db), slot_(slot) {
    if (slot_ && *slot_) {
      stmt_ = *slot_;
      return;
    }
    if (Sqlite().prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      ThrowStoreError(db, "准备注册表存储的查询失败");
    }
    if (slot_) *slot_ = stmt_;
  }
  ~Statement() {
    if (slot_) {
      Sqlite().reset(stmt_);
      Sqlite().clear_bindings(stmt_);
    } else {
      Sqlite().finalize(stmt_);
    }
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::int64_t value) {
    Check(Sqlite().bind_int64(stmt_, index, value));
    return *this;
  }
  Statement& Bind(int index, std::string_view text) {
    Check(Sqlite().bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int index, const void* data, std::size_t size) {
    Check(Sqlite().bind_blob64(stmt_, index, size ? data : "", size, SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is there; throws on an error.
  // `what` (text, or a function giving it, for a text composed only when
  // needed) says what was tried when SQLite fails.
  template <typename What>
  bool Step(const What& what) {
    const int rc = Sqlite().step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if constexpr (std::is_invocable_v<const What&>) {
      ThrowStoreError(db_, what());
    } else {
      ThrowStoreError(db_, std::string(what));
    }
  }
  int ColumnType(int index) const { return Sqlite().column_type(stmt_, index); }
  std::int64_t Int(int index) const { return Sqlite().column_int64(stmt_, index); }
  std::string Text(int index) const {
    const auto* text = reinterpret_cast<const char*>(Sqlite().column_text(stmt_, index));
    return text ? std::string(text, Sqlite().column_bytes(stmt_, index)) : std::string();
  }

 private:
  void Check(int rc) {
    if (rc != SQLITE_OK) ThrowStoreError(db_, "绑定注册表存储的参数失败");
  }
  sqlite3* db_;
  sqlite3_stmt** slot_;
  sqlite3_stmt* stmt_ = nullptr;
};

void Execute(sqlite3* db, const char* sql, const std::string& what) {
  if (Sqlite().exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) ThrowStoreError(db, what);
}

// A write transaction on a bare connection (creating the schema), taken with
// the write lock at once; rolled back unless committed.
class WriteTransaction {
 public:
  explicit WriteTransaction(sqlite3* db) : db_(db) {
    Execute(db_, "BEGIN IMMEDIATE", "锁定注册表存储以写入失败");
  }
  ~WriteTransaction() {
    if (!committed_) Sqlite().exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  WriteTransaction(const WriteTransaction&) = delete;
  WriteTransaction& operator=(const WriteTransaction&) = delete;
  void Commit() {
    Execute(db_, "COMMIT", "提交注册表存储的写入失败");
    committed_ = true;
  }

 private:
  sqlite3* db_;
  bool committed_ = false;
};

enum class Identity { kStore, kEmpty, kForeign };

// The statements of a transaction and of the identification, prepared once
// per connection where a connection keeps them (Store), else each time.
struct Prepared {
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* version = nullptr;
  sqlite3_stmt* application_id = nullptr;
  sqlite3_stmt* user_version = nullptr;

  void Finalize() {
    for (sqlite3_stmt** slot : {&begin, &commit, &version, &application_id, &user_version}) {
      Sqlite().finalize(*slot);
      *slot = nullptr;
    }
  }
};

std::int64_t PragmaInt(sqlite3* db, const char* sql, sqlite3_stmt** slot = nullptr) {
  Statement pragma(db, sql, slot);
  return pragma.Step("读取注册表存储的文件头失败") ? pragma.Int(0) : 0;
}

// True when the database header on the file itself names our store of this
// version: application id and schema version (user_version), at offsets 68
// and 60 of the header, big-endian, as PRAGMA application_id and user_version
// read them, for the price of one read of the first 100 bytes instead of two
// statements. Only under a lock on the file (every caller is inside a
// transaction that holds one), where the header on the file is the one
// committed last; and only for a file in the rollback journal's mode (bytes 18
// and 19 both 1), since in WAL mode the header on the file may lag behind the
// log. False whenever the header does not settle it (the pragmas then do).
bool HeaderNamesStore(sqlite3* db) {
  sqlite3_file* file = nullptr;
  if (Sqlite().file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr) {
    return false;
  }
  unsigned char header[100];
  if (file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) return false;
  const auto big_endian = [&](int at) {
    return static_cast<std::uint32_t>(header[at]) << 24 | header[at + 1] << 16 |
           header[at + 2] << 8 | header[at + 3];
  };
  return std::memcmp(header, "SQLite format 3", 16) == 0 && header[18] == 1 && header[19] == 1 &&
         big_endian(68) == static_cast<std::uint32_t>(kApplicationId) &&
         big_endian(60) == static_cast<std::uint32_t>(kSchemaVersion);
}

// What the file is, found by reading alone: our store (application id and
// schema version), a database without any table yet (a new file), or anything
// else, which is never written to. Inside a transaction that has read from
// the file.
Identity Identify(sqlite3* db, Prepared* prepared = nullptr) {
  if (HeaderNamesStore(db)) return Identity::kStore;
  // Plain pragmas rather than one query over the pragma functions: far cheaper
  // to prepare.
  const std::int64_t id =
      PragmaInt(db, "PRAGMA application_id", prepared ? &prepared->application_id : nullptr);
  if (id == kApplicationId) {
    return PragmaInt(db, "PRAGMA user_version", prepared ? &prepared->user_version : nullptr) ==
                   kSchemaVersion
               ? Identity::kStore
               : Identity::kForeign;
  }
  if (id != 0) return Identity::kForeign;
  return PragmaInt(db, "SELECT count(*) FROM sqlite_schema") == 0 ? Identity::kEmpty
                                                                  : Identity::kForeign;
}

// SQLite's count of other connections' commits to the file as this connection
// last saw it. Read inside a transaction it is the file's state of that
// transaction: it moves when another process commits, and when the file is
// overwritten in place (a backup copied over it), whose change counter differs.
std::int64_t DataVersion(sqlite3* db, sqlite3_stmt** slot = nullptr) {
  Statement version(db, "PRAGMA data_version", slot);
  return version.Step("读取注册表存储失败") ? version.Int(0) : 0;
}

// Key ids by their folded paths, each level followed by a backslash.
using KeyIds = std::map<std::string, std::int64_t, std::less<>>;

// A value as the store holds it: its type code, SQLite's type of its data,
// the data as a number and as text.
struct Stored {
  std::uint32_t type;
  int column_type;
  std::int64_t number;
  std::string text;
};
// Values by their key's id and folded name.
using Values = std::map<std::pair<std::int64_t, std::string>, Stored>;

// What the store reads when it is opened, in the read that identifies the
// file: the first rows of both tables with one statement, so that opening the
// keys an export opens and reading their values costs no statement more (a
// statement of its own for the keys and one for the value look-ups cost about
// two fifths more to prepare and run). A key row has no type (a value's type
// is never NULL). Ids only ever grow and a parent is created before its children, so
// the keys in id order see every parent before its children. At most
// kRowsReadAtOpen rows, and values of kBytesKeptAtOpen bytes in all, are read
// (the statement is left there, which costs less than a LIMIT to prepare); a
// key beyond them is looked up when it is opened, and so is a value unless
// every row was read.
struct FirstRows {
  KeyIds key_ids;
  Values values;
  bool complete = false;  // every value of the store is in `values`
};
constexpr int kRowsReadAtOpen = 256;
constexpr std::size_t kBytesKeptAtOpen = 64 * 1024;

void ReadFirstRows(sqlite3* db, FirstRows& read) {
  Statement rows(db,
                 "SELECT NULL, id, parent, folded FROM registry_key UNION ALL "
                 "SELECT type, key, folded, data FROM registry_value");
  std::vector<std::tuple<std::int64_t, std::int64_t, std::string>> keys;
  int count = 0;
  std::size_t bytes = 0;
  read.complete = true;
  while (rows.Step("读取注册表键失败")) {
    if (++count > kRowsReadAtOpen) {
      read.complete = false;
      break;
    }
    if (rows.ColumnType(0) != SQLITE_NULL) {
      const int column_type = rows.ColumnType(3);
      const std::int64_t number = rows.Int(3);
      std::string text = rows.Text(3);
      bytes += text.size();
      if (bytes > kBytesKeptAtOpen) {
        read.complete = false;
        break;
      }
      read.values.emplace(
          std::pair(rows.Int(1), rows.Text(2)),
          Stored{static_cast<std::uint32_t>(rows.Int(0)), column_type, number, std::move(text)});
    } else if (rows.ColumnType(2) != SQLITE_NULL) {  // not the hive
      keys.emplace_back(rows.Int(1), rows.Int(2), rows.Text(3));
    }
  }
  std::sort(keys.begin(), keys.end(),
            [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
  // The paths found so far, in id order as the keys come.
  std::vector<std::pair<std::int64_t, std::string>> paths{{kHiveKeyId, std::string()}};
  paths.reserve(keys.size() + 1);
  for (auto& [id, parent_id, folded] : keys) {
    const auto parent =
        std::lower_bound(paths.begin(), paths.end(), parent_id,
                         [](const auto& path, std::int64_t wanted) { return path.first < wanted; });
    if (parent == paths.end() || parent->first != parent_id) continue;
    std::string path = parent->second;
    path.append(folded).push_back('\\');
    read.key_ids.emplace(path, id);
    paths.emplace_back(id, std::move(path));
  }
}

// Identify in one read transaction: its reads must see one state of the file,
// not the "no id yet" of before and the tables of after another process's
// creation of the store. With `first`, a store's first rows are read in the
// same transaction; `data_version` gets the state they belong to.
// Throws ERegistryUnreadable; `failure` (when given) gets SQLite's extended
// code of what failed, which the rollback would otherwise overwrite.
// `prepared`, when given, keeps the statements for the connection's later
// transactions. With `keep_open`, a store's transaction is left open for the
// reads that follow (Store::read_held).
Identity IdentifyNow(sqlite3* db, const std::string& path, std::int64_t& data_version,
                     int* failure = nullptr, FirstRows* first = nullptr,
                     Prepared* prepared = nullptr, bool keep_open = false) {
  const auto what = [&] { return "读取" + StoreName(path) + "失败"; };
  Statement(db, "BEGIN", prepared ? &prepared->begin : nullptr).Step(what);
  try {
    data_version = DataVersion(db, prepared ? &prepared->version : nullptr);
    const Identity identity = Identify(db, prepared);
    if (identity == Identity::kStore && first) ReadFirstRows(db, *first);
    if (keep_open && identity == Identity::kStore) return identity;
    Statement(db, "COMMIT", prepared ? &prepared->commit : nullptr).Step(what);
    return identity;
  } catch (const Sysutils::ERegistryError&) {
    if (failure) *failure = Sqlite().extended_errcode(db);
    const std::string reason = StoreErrorText(db, what());
    std::vector<AnsiString> arguments = StoreErrorArguments(db);
    arguments.insert(arguments.begin(), AnsiFromUtf8(path));
    Sqlite().exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw ERegistryUnreadable(AnsiFromUtf8(reason), kStoreReadFailed, std::move(arguments));
  }
}

// Creates the schema in a file that holds no tables yet; false when, under the
// write lock, it turns out to be anything but an empty database or our store.
bool PrepareStore(sqlite3* db) {
  WriteTransaction transaction(db);
  // Read again under the lock: another process may have just created it.
  const Identity identity = Identify(db);
  if (identity != Identity::kEmpty) return identity == Identity::kStore;
  Execute(db, kSchema, "建立注册表存储失败");
  Execute(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(),
          "建立注册表存储失败");
  Execute(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(),
          "建立注册表存储失败");
  transaction.Commit();
  return true;
}

struct StoreLocation {
  AnsiString path;
  bool is_default;
};

StoreLocation ChooseStore() {
  if (!g_store_path.IsEmpty()) return {g_store_path, false};
  const char* given = std::getenv("SBREP_REGISTRY");
  if (given && *given) return {AnsiFromUtf8(given), false};
  std::string folder;
  const char* config = std::getenv("XDG_CONFIG_HOME");
  if (config && config[0] == '/') {
    folder = config;
  } else {
    const char* home = std::getenv("HOME");
    folder = std::string(home && *home ? home : ".") + "/.config";
  }
  return {AnsiFromUtf8(folder + "/sbrep/registry.db"), true};
}

// Null when the file cannot be opened; `failure` (when given) gets SQLite's reason.
Database Connect(const std::string& path, int flags, std::string* failure = nullptr) {
  sqlite3* raw = nullptr;
  const int rc = Sqlite().open_v2(path.c_str(), &raw, flags, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) {
    if (failure) *failure = raw ? Sqlite().errmsg(raw) : "out of memory";
    return nullptr;
  }
  Sqlite().busy_timeout(db.get(), RegistryBusyTimeoutMs());
  return db;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The store file of the process: one connection, shared by every TRegistry,
// opened read-only (so that a store in a folder or on a medium the user cannot
// write stays readable, and a read writes nothing at all) and reopened for
// writing when a write is first asked for. The rollback journal rather than
// WAL: a WAL reader writes to the shared-memory file beside the store.
struct Store {
  Database db;
  bool writable = false;
  std::string path;     // UTF-8
  struct stat file {};  // the file `db` opened, as the path named it then
  pid_t owner = 0;      // a connection must not be used across fork()
  // Ids of keys found or created, by their folded path, valid for the state of
  // the file `data_version` names: the store never deletes a key, but a file
  // written by anyone else may be another store copied over this one. When the
  // version moves they are dropped and `generation` counts on, so that the open
  // keys look their ids up again (TRegistry::Impl::KeyId). The values read
  // at the open belong to the same state, and go with the ids, and with any
  // write of this connection's own.
  KeyIds key_ids;
  Values values;
  bool values_complete = false;  // every value of that state is in `values`
  std::int64_t data_version = -1;
  std::uint64_t generation = 0;
  // A read transaction left open on `db` for the reads that RegistryReadsTogether
  // groups: its identity was checked when it began, and the reads inside it see
  // that one state of the file.
  bool read_held = false;

  // The statements prepared once on `db` (see Statement).
  Prepared prepared;
  sqlite3_stmt* begin_immediate = nullptr;
  sqlite3_stmt* find_key = nullptr;
  sqlite3_stmt* value_type = nullptr;
  sqlite3_stmt* value = nullptr;
  sqlite3_stmt* value_names = nullptr;

  // Set when the process ends (CurrentStore's holder goes) in a program
  // whose SQLite ends with it.
  bool process_ending = false;

  ~Store() {
    // Inherited from the parent process: closing it here could disturb the
    // parent's locks, so it is left as it is.
    if (owner != getpid()) {
      static_cast<void>(db.release());
      return;
    }
    // At the end of the process a read-only connection outside any
    // transaction has nothing to write or roll back: closing it would only
    // free memory and close the file, which the system does as the process
    // ends. It stays reachable (g_left_to_exit) for leak checkers.
    if (process_ending && db && !writable && !read_held) {
      g_left_to_exit = db.release();
      return;
    }
    FinalizeStatements();
  }

  void FinalizeStatements() {
    prepared.Finalize();
    for (sqlite3_stmt** slot : {&begin_immediate, &find_key, &value_type, &value, &value_names}) {
      Sqlite().finalize(*slot);
      *slot = nullptr;
    }
  }

  void ForgetKeyIds() {
    key_ids.clear();
    ForgetValues();
    ++generation;
  }
  void ForgetValues() {
    values.clear();
    values_complete = false;
  }
  void Keep(FirstRows&& first) {
    key_ids = std::move(first.key_ids);
    values = std::move(first.values);
    values_complete = first.complete;
  }

  // Ends the read transaction the grouped reads share, if one is open. Ending
  // a read cannot lose anything: a failed commit is rolled back.
  void EndHeldRead() {
    if (!read_held) return;
    read_held = false;
    try {
      Statement(db.get(), "COMMIT", &prepared.commit).Step("结束注册表存储的读取失败");
    } catch (...) {  // also from a destructor (RegistryReadsTogether): nothing escapes
      Sqlite().exec(db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
  }

  // Called first in every transaction, before it reads anything. The path
  // must still name the file the connection has open (a file moved over it
  // leaves the connection on the old one, where writes would be lost). Once
  // anyone else has written the file (its size or time moved, or SQLite saw
  // another change counter), it must still be a store, and the kept ids are
  // dropped. SQLite trusts its page cache while the change counter in the
  // file's header is the one it saw, which a file copied over the store may
  // share: a file that changed under the connection is read afresh. Costs one
  // stat() and a pragma that reads nothing SQLite does not read anyway.
  void CheckIdentity() {
    struct stat now;
    if (stat(path.c_str(), &now) != 0 || !SameFile(now, file)) {
      throw ERegistryUnreadable(AnsiFromUtf8(StoreName(path) + "在使用中被删除或被另一文件替换"),
                                kStoreReplaced, {AnsiFromUtf8(path)});
    }
    const bool written = now.st_size != file.st_size || now.st_mtim.tv_sec != file.st_mtim.tv_sec ||
                         now.st_mtim.tv_nsec != file.st_mtim.tv_nsec;
    if (written) {
      Sqlite().db_release_memory(db.get());
      file = now;
    }
    const std::int64_t seen = DataVersion(db.get(), &prepared.version);
    if (!written && seen == data_version) return;
    if (Identify(db.get(), &prepared) != Identity::kStore) {
      throw ERegistryUnreadable(
          AnsiFromUtf8(StoreName(path) + "在使用中被替换为不是注册表存储的文件"),
          kStoreReplacedByForeign, {AnsiFromUtf8(path)});
    }
    ForgetKeyIds();
    data_version = seen;
  }

  // After a commit of this connection's own: its size and time are not
  // another's write.
  void NoteOwnWrite() {
    struct stat now;
    if (stat(path.c_str(), &now) == 0 && SameFile(now, file)) file = now;
  }

  // Reopens the file for writing; with `initialise` a missing file is created
  // and an empty database gets the store's schema. False when the file cannot
  // be written or is no store. Nothing is written before the file has been read
  // and found to be ours or empty. Throws ERegistryUnreadable when it cannot be
  // read (busy past the wait, damaged).
  bool MakeWritable(bool initialise) {
    if (writable) return true;
    // The other connection's lock would keep this one's writes waiting.
    EndHeldRead();
    Database rw = Connect(path, SQLITE_OPEN_READWRITE | (initialise ? SQLITE_OPEN_CREATE : 0));
    // SQLite opens a file it may not write read-only without a word.
    if (!rw || Sqlite().db_readonly(rw.get(), "main") != 0) return false;
    std::int64_t version_now = 0;
    const Identity identity = IdentifyNow(rw.get(), path, version_now);
    if (identity == Identity::kForeign) return false;
    if (identity == Identity::kEmpty && !initialise) return false;
    try {
      // A store of an earlier version may be in WAL mode: back to the rollback
      // journal, when no other process has it open (else on a later write).
      Sqlite().exec(rw.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
      Execute(rw.get(), "PRAGMA synchronous = FULL", "设置注册表存储的同步方式失败");
      if (identity == Identity::kEmpty && !PrepareStore(rw.get())) return false;
      // The schema just written is this connection's own: a version seen after
      // it, and no one else's write since.
      if (identity == Identity::kEmpty) version_now = DataVersion(rw.get());
    } catch (const Sysutils::ERegistryError&) {
      return false;
    }
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return false;
    FinalizeStatements();
    db = std::move(rw);
    writable = true;
    file = info;
    // Another connection: what the first one saw says nothing of this one's
    // count, and the file may have changed in between.
    ForgetKeyIds();
    data_version = version_now;
    return true;
  }
};

// How many RegistryReadsTogether live; under StoreMutex().
int g_reads_together = 0;

// One transaction of a use of the store, with its identity check first (see
// Store::CheckIdentity); a write takes the write lock at once, so that no write
// is lost to a lock upgrade. Rolled back unless committed. While reads are
// grouped (RegistryReadsTogether), a read joins the read transaction held open
// for them, or begins it and leaves it open when it commits; a write ends it
// first, and a read that fails ends it too.
class Transaction {
 public:
  Transaction(Store& store, bool write) : store_(store), write_(write) {
    if (write) store_.ForgetValues();
    if (store_.read_held) {
      if (!write) {
        joined_ = true;
        return;
      }
      store_.EndHeldRead();
    }
    sqlite3* db = store_.db.get();
    {
      Statement begin(db, write ? "BEGIN IMMEDIATE" : "BEGIN",
                      write ? &store_.begin_immediate : &store_.prepared.begin);
      begin.Step([&] {
        return write ? "锁定" + StoreName(store_.path) + "以写入失败"
                     : "读取" + StoreName(store_.path) + "失败";
      });
    }
    open_ = true;
    try {
      store_.CheckIdentity();
    } catch (...) {
      Rollback();
      throw;
    }
  }
  ~Transaction() { Rollback(); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit() {
    if (joined_) {
      joined_ = false;
      return;
    }
    if (!write_ && g_reads_together > 0) {
      open_ = false;
      store_.read_held = true;
      return;
    }
    {
      Statement commit(store_.db.get(), "COMMIT", &store_.prepared.commit);
      commit.Step([&] { return "提交" + StoreName(store_.path) + "的事务失败"; });
    }
    open_ = false;
    if (write_) store_.NoteOwnWrite();
  }

 private:
  void Rollback() {
    if (joined_) {
      joined_ = false;
      store_.read_held = false;
      Sqlite().exec(store_.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    if (open_) Sqlite().exec(store_.db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
    open_ = false;
  }
  Store& store_;
  bool write_;
  bool open_ = false;
  bool joined_ = false;  // inside the held read transaction
};

std::recursive_mutex& StoreMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

// The process's store, marked as the holder goes: in a program, at the end
// of the process; in a library, also when its host unloads it, where the
// connection must be closed.
struct CurrentStoreHolder {
  std::shared_ptr<Store> store;
  ~CurrentStoreHolder() {
    const SqliteLibrary* sqlite = store ? LoadSqlite() : nullptr;
    if (sqlite && sqlite->ends_with_process) store->process_ending = true;
  }
};

std::shared_ptr<Store>& CurrentStore() {
  static CurrentStoreHolder holder;
  return holder.store;
}

// Lets go of the process's store for another (or none). A TRegistry may keep
// it open a while longer, but not the read the grouped reads share.
void DropCurrentStore() {
  std::shared_ptr<Store>& current = CurrentStore();
  if (current && current->owner == getpid()) current->EndHeldRead();
  current.reset();
}

// The store for a look-up (`create` false) or for creating keys. Nothing when
// there is no store file (then SQLite is not even loaded), or, for a look-up,
// when the file is an empty database, which holds nothing to find; with
// `create`, also when the file cannot be created or written. Throws
// ERegistryUnreadable when the file is there but cannot be read as a store:
// not a regular file (refused before SQLite opens it, which would wait on a
// FIFO), not readable, busy past the wait, damaged, another program's
// database or a store of a later version, or SQLite cannot be loaded. The
// caller holds StoreMutex().
std::shared_ptr<Store> AcquireStore(bool create) {
  const StoreLocation location = ChooseStore();
  const std::string path = Utf8FromAnsi(location.path.view());
  std::shared_ptr<Store>& current = CurrentStore();
  struct stat info;
  const bool exists = stat(path.c_str(), &info) == 0;
  if (exists && !S_ISREG(info.st_mode)) {
    DropCurrentStore();
    throw ERegistryUnreadable(AnsiFromUtf8(StoreName(path) + "不是普通文件"), kStoreNotRegular,
                              {AnsiFromUtf8(path)});
  }
  if (exists && current && current->owner == getpid() && current->path == path &&
      SameFile(current->file, info)) {
    if (!create || current->writable) return current;
  } else {
    DropCurrentStore();  // another file now, or none: the old connection is done with
    if (!exists && !create) return nullptr;
  }
  if (LoadSqlite() == nullptr) {
    throw ERegistryUnreadable(AnsiFromUtf8("无法加载SQLite，" + StoreName(path) + "不能打开"),
                              kStoreSqliteMissing, {AnsiFromUtf8(path)});
  }

  auto store = current ? current : std::make_shared<Store>();
  store->path = path;
  store->owner = getpid();
  if (exists) store->file = info;
  if (!store->db && exists) {
    std::string failure_text;
    store->db = Connect(path, SQLITE_OPEN_READONLY, &failure_text);
    if (!store->db) {
      throw ERegistryUnreadable(AnsiFromUtf8("打开" + StoreName(path) + "失败：" + failure_text));
    }
    Identity identity;
    int failure = SQLITE_OK;
    FirstRows first;
    try {
      identity = IdentifyNow(store->db.get(), path, store->data_version, &failure, &first,
                             &store->prepared, g_reads_together > 0);
    } catch (const ERegistryUnreadable&) {
      // A writer killed in the middle of a write left its journal: only a
      // connection that may write can roll it back before anyone reads.
      if (failure != SQLITE_READONLY_ROLLBACK) throw;
      if (!store->MakeWritable(false)) {
        throw ERegistryUnreadable(
            AnsiFromUtf8(StoreName(path) +
                         "有一次中断的写入留下的日志，只有能写入存储及其文件夹的用户才能恢复它"),
            kStoreInterruptedWrite, {AnsiFromUtf8(path)});
      }
      first = FirstRows();
      identity = IdentifyNow(store->db.get(), path, store->data_version, nullptr, &first,
                             &store->prepared, g_reads_together > 0);
    }
    store->Keep(std::move(first));
    store->read_held = identity == Identity::kStore && g_reads_together > 0;
    if (identity == Identity::kForeign) {
      throw ERegistryUnreadable(
          AnsiFromUtf8(StoreName(path) +
                       "不是本程序的注册表存储（另一程序的数据库，或更高版本的存储）"),
          kStoreForeign, {AnsiFromUtf8(path)});
    }
    if (identity == Identity::kEmpty && !create) return nullptr;
  }
  if (create) {
    if (location.is_default && !exists) {
      std::error_code ignored;
      std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    }
    if (!store->MakeWritable(true)) return nullptr;
  }
  current = store;
  return current;
}

}  // namespace

struct TRegistry::Impl {
  std::shared_ptr<Store> store;        // the store the open key is in
  std::optional<std::int64_t> key;     // the open key's id
  KeyPath path;                        // its path, to look the id up again
  std::uint64_t generation = 0;        // the store's generation `key` belongs to
  AnsiString key_path;                 // for messages
  bool read_only = false;              // opened with OpenKeyReadOnly

  std::string Where(const AnsiString& name) const {
    return "“" + Utf8FromAnsi(name.view()) + "”（HKEY_LOCAL_MACHINE\\" +
           Utf8FromAnsi(key_path.view()) + "）";
  }

  sqlite3* Db(const AnsiString& name) const {
    if (!key || !store || !store->db) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("访问注册表值“" + Utf8FromAnsi(name.view()) + "”失败：没有打开的键"),
          kRegistryNoOpenKey, {name});
    }
    return store->db.get();
  }

  // The connection for a write, reopened for writing on the first one.
  sqlite3* WritableDb(const AnsiString& name) {
    sqlite3* db = Db(name);
    if (read_only) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("写入注册表值" + Where(name) + "失败：键是只读打开的"), kRegistryKeyReadOnly,
          {name, key_path});
    }
    if (store->writable) return db;
    if (!store->MakeWritable(false)) {
      throw Sysutils::ERegistryError(AnsiFromUtf8("写入注册表值" + Where(name) + "失败：" +
                                                  StoreName(store->path) + "不能写入"),
                                     kRegistryStoreReadOnly,
                                     {name, key_path, AnsiFromUtf8(store->path)});
    }
    return store->db.get();
  }

  // The id of the key at `path`, from the kept ids alone; nothing when a level
  // is not among them.
  std::optional<std::int64_t> FindKept(const KeyPath& path) const {
    std::optional<std::int64_t> id = kHiveKeyId;
    for (std::size_t level = 0; level < path.ends.size(); ++level) {
      const auto known = store->key_ids.find(path.FoldedPrefix(level));
      if (known == store->key_ids.end()) return std::nullopt;
      id = known->second;
    }
    return id;
  }

  // The id of the key at `path`, or nothing when a level is missing. Inside a
  // transaction.
  std::optional<std::int64_t> Find(const KeyPath& path) const {
    std::int64_t id = kHiveKeyId;
    for (std::size_t level = 0; level < path.ends.size(); ++level) {
      const auto known = store->key_ids.find(path.FoldedPrefix(level));
      if (known != store->key_ids.end()) {
        id = known->second;
        continue;
      }
      Statement find(store->db.get(),
                     "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2",
                     &store->find_key);
      find.Bind(1, id).Bind(2, path.FoldedLevel(level));
      if (!find.Step("查找注册表键失败")) return std::nullopt;
      id = find.Int(0);
      store->key_ids.emplace(path.FoldedPrefix(level), id);
    }
    return id;
  }

  // The open key's id in the file as the current transaction sees it: looked
  // up again when the kept ids were dropped since it was found.
  std::int64_t KeyId(const AnsiString& name) {
    Db(name);
    if (generation != store->generation) {
      const std::optional<std::int64_t> id = Find(path);
      if (!id) {
        throw Sysutils::ERegistryError(AnsiFromUtf8("访问注册表值" + Where(name) +
                                                    "失败：键已不存在（" + StoreName(store->path) +
                                                    "在使用中被替换）"));
      }
      key = id;
      generation = store->generation;
    }
    return *key;
  }

  std::int64_t Create(const KeyPath& path) {
    sqlite3* db = store->db.get();
    Transaction transaction(*store, true);
    std::int64_t id = kHiveKeyId;
    for (std::size_t level = 0; level < path.ends.size(); ++level) {
      Statement find(db, "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
      find.Bind(1, id).Bind(2, path.FoldedLevel(level));
      if (find.Step("查找注册表键失败")) {
        id = find.Int(0);
        continue;
      }
      Statement insert(db, "INSERT INTO registry_key (parent, name, folded) VALUES (?1, ?2, ?3)");
      insert.Bind(1, id).Bind(2, path.Name(level)).Bind(3, path.FoldedLevel(level));
      insert.Step("创建注册表键失败");
      id = Sqlite().last_insert_rowid(db);
    }
    transaction.Commit();
    return id;
  }

  // The type and text of value `name` of the open key, inside a transaction;
  // nothing when there is no such value. From the values kept since the open
  // while they hold.
  std::optional<Stored> Lookup(const AnsiString& name) {
    const std::int64_t id = KeyId(name);
    std::pair<std::int64_t, std::string> wanted(id, FoldedName(name));
    const auto kept = store->values.find(wanted);
    if (kept != store->values.end()) return kept->second;
    if (store->values_complete) return std::nullopt;
    Statement find(store->db.get(),
                   "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2",
                   &store->value);
    find.Bind(1, id).Bind(2, wanted.second);
    if (!find.Step([&] { return "读取注册表值" + Where(name) + "失败"; })) return std::nullopt;
    return Stored{static_cast<std::uint32_t>(find.Int(0)), find.ColumnType(1), find.Int(1),
                  find.Text(1)};
  }

  // The stored UTF-8 text of a string value, to its first NUL; the empty text
  // for a missing value, nothing for a value of another kind.
  static std::optional<std::string_view> StringOf(const std::optional<Stored>& stored) {
    if (!stored) return std::string_view();
    const RegDataType kind = KindOfTypeCode(stored->type);
    if (kind != RegDataType::kString && kind != RegDataType::kExpandString) return std::nullopt;
    const std::string_view text = stored->text;
    return text.substr(0, text.find('\0'));
  }


  // Writes one value, replacing one of any kind; keeps its place in the listing.
  // `before`, given the value that stands there now (in the same transaction),
  // decides whether the write happens.
  void Write(const AnsiString& name, int type, const std::function<void(Statement&)>& bind_data,
             const std::function<bool()>& before = nullptr) {
    const std::lock_guard lock(StoreMutex());
    const std::u16string wide = WideFromAnsi(name.view());
    if (wide.size() > kMaxValueNameLength) {
      Db(name);
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("写入注册表值" + Where(name) + "失败：值名称超过 16383 个字符"),
          kRegistryNameTooLong, {name, key_path});
    }
    sqlite3* handle = WritableDb(name);
    try {
      Transaction transaction(*store, true);
      const std::int64_t id = KeyId(name);
      if (before && !before()) return;
      Statement upsert(handle,
                       "INSERT INTO registry_value (key, name, folded, type, data) "
                       "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (key, folded) "
                       "DO UPDATE SET type = excluded.type, data = excluded.data");
      upsert.Bind(1, id).Bind(2, Utf8FromWide(wide)).Bind(3, FoldedName(name)).Bind(4, type);
      bind_data(upsert);
      upsert.Step("写入");
      transaction.Commit();
    } catch (const Sysutils::ERegistryError& error) {
      // SQLite's failure of the write names the value; a store that went
      // away is said as it is.
      const bool sqlite_failed = error.Code() == kStoreOperationFailed;
      std::vector<AnsiString> arguments{name, key_path};
      for (const AnsiString& argument : error.Arguments()) arguments.push_back(argument);
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("写入注册表值" + Where(name) + "失败：") + error.Message(),
          sqlite_failed ? std::string(kRegistryStoreWriteFailed) : error.Code(),
          sqlite_failed ? std::move(arguments) : error.Arguments());
    }
  }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}
TRegistry::~TRegistry() {
  // The last reference to a store may go here; its connection closes under the lock.
  const std::lock_guard lock(StoreMutex());
  impl_.reset();
}

bool TRegistry::OpenKey(const AnsiString& key, bool can_create) {
  CloseKey();
  std::optional<KeyPath> path = ParseKeyPath(key);
  if (!path) return false;
  const std::lock_guard lock(StoreMutex());
  try {
    // Opened only now, so that a run that reads no setting never touches the
    // file; for writing only when a key has to be created.
    std::shared_ptr<Store> store = AcquireStore(false);
    std::optional<std::int64_t> id;
    impl_->store = store;
    if (store) {
      // A kept id costs no read here; the use that follows checks it in its
      // own transaction.
      id = impl_->FindKept(*path);
      if (!id) {
        Transaction transaction(*store, false);
        id = impl_->Find(*path);
        transaction.Commit();
      }
    }
    if (!id && can_create) {
      if (!store) store = AcquireStore(true);
      if (!store || !store->MakeWritable(true)) {
        impl_->store.reset();
        return false;
      }
      impl_->store = store;
      id = impl_->Create(*path);
    }
    if (!id) {
      impl_->store.reset();
      return false;
    }
    impl_->key = id;
    impl_->generation = store->generation;
    impl_->path = std::move(*path);
    impl_->key_path = key;
    return true;
  } catch (const ERegistryUnreadable& error) {
    NoteRegistryFailure(error);
  } catch (const Sysutils::ERegistryError&) {
  }
  impl_->store.reset();
  return false;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  if (!OpenKey(key, false)) return false;
  impl_->read_only = true;
  return true;
}

void TRegistry::CloseKey() {
  const std::lock_guard lock(StoreMutex());
  impl_->store.reset();
  impl_->key.reset();
  impl_->path = KeyPath();
  impl_->key_path = AnsiString();
  impl_->read_only = false;
}

bool TRegistry::HasCurrentKey() const { return impl_->key.has_value(); }

RegDataType TRegistry::GetDataType(const AnsiString& name) const {
  const std::lock_guard lock(StoreMutex());
  if (!impl_->key) return RegDataType::kNone;
  try {
    impl_->Db(name);
    Transaction transaction(*impl_->store, false);
    const std::int64_t id = impl_->KeyId(name);
    RegDataType kind = RegDataType::kNone;
    {
      Statement find(impl_->store->db.get(),
                     "SELECT type FROM registry_value WHERE key = ?1 AND folded = ?2",
                     &impl_->store->value_type);
      find.Bind(1, id).Bind(2, FoldedName(name));
      if (find.Step("读取注册表值失败")) {
        kind = KindOfTypeCode(static_cast<std::uint32_t>(find.Int(0)));
      }
    }
    transaction.Commit();
    return kind;
  } catch (const ERegistryUnreadable& error) {
    NoteRegistryFailure(error);
  } catch (const Sysutils::ERegistryError&) {
  }
  return RegDataType::kNone;
}

bool TRegistry::ValueExists(const AnsiString& name) const {
  return GetDataType(name) != RegDataType::kNone;
}

// Runs a read that throws, noting a store that cannot be read (see
// RegistryFailure) on its way out.
template <typename Read>
auto Noted(Read&& read) -> decltype(read()) {
  try {
    return read();
  } catch (const ERegistryUnreadable& error) {
    NoteRegistryFailure(error);
    throw;
  }
}

// The string value `name` converted by `convert` from its stored UTF-8, read
// as ReadString and ReadWideString read it.
template <typename Convert>
auto ReadStringAs(TRegistry::Impl& impl, const AnsiString& name, Convert&& convert)
    -> decltype(convert(std::string_view())) {
  return Noted([&] {
    const std::lock_guard lock(StoreMutex());
    impl.Db(name);
    Transaction transaction(*impl.store, false);
    const std::optional<Stored> stored = impl.Lookup(name);
    const std::optional<std::string_view> text = TRegistry::Impl::StringOf(stored);
    if (!text) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("注册表值" + impl.Where(name) + "不是字符串，无法读取"),
          kRegistryNotAString, {name, impl.key_path});
    }
    auto converted = convert(*text);
    transaction.Commit();
    return converted;
  });
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
  return ReadStringAs(*impl_, name, [](std::string_view text) { return AnsiFromUtf8(text); });
}

// Straight from the stored UTF-8: no narrow text on the way.
std::u16string TRegistry::ReadWideString(const AnsiString& name) const {
  return ReadStringAs(*impl_, name, [](std::string_view text) { return WideFromUtf8(text); });
}

int TRegistry::ReadInteger(const AnsiString& name) const {
  return Noted([&] {
    const std::lock_guard lock(StoreMutex());
    impl_->Db(name);
    Transaction transaction(*impl_->store, false);
    const std::optional<Stored> stored = impl_->Lookup(name);
    if (!stored) {
      throw Sysutils::ERegistryError(AnsiFromUtf8("注册表值" + impl_->Where(name) + "不存在"),
                                     kRegistryNoValue, {name, impl_->key_path});
    }
    if (KindOfTypeCode(stored->type) != RegDataType::kInteger ||
        stored->column_type != SQLITE_INTEGER || stored->number < INT32_MIN ||
        stored->number > INT32_MAX) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("注册表值" + impl_->Where(name) + "不是整数，无法读取"),
          kRegistryNotAnInteger, {name, impl_->key_path});
    }
    transaction.Commit();
    return static_cast<int>(stored->number);
  });
}

std::vector<TRegistry::Value> TRegistry::ReadValues(const std::vector<AnsiString>& names) const {
  return Noted([&] {
    const std::lock_guard lock(StoreMutex());
    impl_->Db(names.empty() ? AnsiString() : names.front());
    // One transaction for all: each of its own would take and drop the locks
    // and look for a journal again.
    Transaction transaction(*impl_->store, false);
    std::vector<Value> values(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::optional<Stored> stored = impl_->Lookup(names[i]);
      if (!stored) continue;
      Value& value = values[i];
      value.kind = KindOfTypeCode(stored->type);
      if (value.kind == RegDataType::kString || value.kind == RegDataType::kExpandString) {
        const std::string& text = stored->text;
        value.text = WideFromUtf8(std::string_view(text).substr(0, text.find('\0')));
      } else if (value.kind == RegDataType::kInteger && stored->column_type == SQLITE_INTEGER &&
                 stored->number >= INT32_MIN && stored->number <= INT32_MAX) {
        value.integer = static_cast<int>(stored->number);
      }
    }
    transaction.Commit();
    return values;
  });
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  const std::string text = Utf8FromAnsi(value.view());
  impl_->Write(name, kRegSz, [&](Statement& s) { s.Bind(5, text); });
}

void TRegistry::WriteExpandString(const AnsiString& name, const AnsiString& value) {
  const std::string text = Utf8FromAnsi(value.view());
  impl_->Write(name, kRegExpandSz, [&](Statement& s) { s.Bind(5, text); });
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
  impl_->Write(name, kRegDword, [&](Statement& s) { s.Bind(5, std::int64_t{value}); });
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* data, std::size_t size) {
  impl_->Write(name, kRegBinary, [&](Statement& s) { s.BindBlob(5, data, size); });
}

AnsiString TRegistry::ExchangeString(const AnsiString& name, const AnsiString& value,
                                     const std::function<bool(const AnsiString&)>& accept) {
  const std::string text = Utf8FromAnsi(value.view());
  AnsiString previous;
  impl_->Write(
      name, kRegSz, [&](Statement& s) { s.Bind(5, text); },
      [&] {
        const std::optional<Stored> stored = impl_->Lookup(name);
        const std::optional<std::string_view> previous_text = Impl::StringOf(stored);
        previous = previous_text ? AnsiFromUtf8(*previous_text) : AnsiString();
        return accept(previous);
      });
  return previous;
}

int TRegistry::ExchangeInteger(const AnsiString& name, int value) {
  int previous = 0;
  impl_->Write(
      name, kRegDword, [&](Statement& s) { s.Bind(5, std::int64_t{value}); },
      [&] {
        const std::optional<Stored> stored = impl_->Lookup(name);
        if (stored && KindOfTypeCode(stored->type) == RegDataType::kInteger &&
            stored->column_type == SQLITE_INTEGER && stored->number >= INT32_MIN &&
            stored->number <= INT32_MAX) {
          previous = static_cast<int>(stored->number);
        }
        return true;
      });
  return previous;
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  const std::lock_guard lock(StoreMutex());
  if (!impl_->key) return false;
  try {
    // Nothing to delete writes nothing (and needs no right to write).
    if (GetDataType(name) == RegDataType::kNone) return false;
    sqlite3* db = impl_->WritableDb(name);
    Transaction transaction(*impl_->store, true);
    const std::int64_t id = impl_->KeyId(name);
    bool deleted = false;
    {
      Statement remove(db, "DELETE FROM registry_value WHERE key = ?1 AND folded = ?2");
      remove.Bind(1, id).Bind(2, FoldedName(name));
      remove.Step("删除注册表值失败");
      deleted = Sqlite().changes(db) > 0;
    }
    transaction.Commit();
    return deleted;
  } catch (const ERegistryUnreadable& error) {
    NoteRegistryFailure(error);
  } catch (const Sysutils::ERegistryError&) {
  }
  return false;
}

void TRegistry::GetValueNames(Classes::TStrings& names) const {
  names.Clear();
  const std::lock_guard lock(StoreMutex());
  if (!impl_->key) return;
  try {
    impl_->Db(AnsiString());
    Transaction transaction(*impl_->store, false);
    const std::int64_t id = impl_->KeyId(AnsiString());
    {
      Statement list(impl_->store->db.get(),
                     "SELECT name FROM registry_value WHERE key = ?1 ORDER BY rowid",
                     &impl_->store->value_names);
      list.Bind(1, id);
      while (list.Step("列出注册表值失败")) names.Add(AnsiFromUtf8(list.Text(0)));
    }
    transaction.Commit();
    return;
  } catch (const ERegistryUnreadable& error) {
    NoteRegistryFailure(error);
  } catch (const Sysutils::ERegistryError&) {
  }
  names.Clear();
}

RegistryReadsTogether::RegistryReadsTogether() {
  const std::lock_guard lock(StoreMutex());
  ++g_reads_together;
}

RegistryReadsTogether::~RegistryReadsTogether() {
  const std::lock_guard lock(StoreMutex());
  if (--g_reads_together > 0) return;
  const std::shared_ptr<Store>& store = CurrentStore();
  if (store && store->owner == getpid()) store->EndHeldRead();
}

void SetRegistryStorePath(const AnsiString& path) { g_store_path = path; }

AnsiString RegistryStorePath() { return ChooseStore().path; }

int RegistryBusyTimeoutMs() {
  const char* given = std::getenv("SBREP_REGISTRY_BUSY_MS");
  if (!given || !*given) return kDefaultBusyTimeoutMs;
  char* end = nullptr;
  const long ms = std::strtol(given, &end, 10);
  if (*end != '\0' || ms < 0 || ms > kMaxBusyTimeoutMs) return kDefaultBusyTimeoutMs;
  return static_cast<int>(ms);
}

}  // namespace platform
