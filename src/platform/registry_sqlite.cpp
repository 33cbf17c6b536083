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
// lock upgrade. synchronous=FULL makes every committed write durable. Reading
// writes nothing: the file is opened read-only until the first write, so that
// a store in a folder the user may not write (or on a read-only medium) stays
// readable and no journal file appears beside it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_common.h"
#include "platform/sqlite_library.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

// "SBRG": tells our store from any other SQLite database, which is never touched.
constexpr int kApplicationId = 0x53425247;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 15000;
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

std::string Folded(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& c : upper) c = UpperCase(c);
  return Utf8FromWide(upper);
}

struct DatabaseCloser {
  void operator()(sqlite3* db) const { Sqlite().close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// Every SQLite failure becomes one exception: what was tried, what SQLite said.
[[noreturn]] void ThrowStoreError(sqlite3* db, const std::string& what_utf8) {
  throw Sysutils::ERegistryError(AnsiFromUtf8(what_utf8 + "：" + Sqlite().errmsg(db)));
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
  Statement& Bind(int index, const std::string& text) {
    Check(Sqlite().bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT));
    return *this;
  }
  Statement& BindBlob(int index, const void* data, std::size_t size) {
    Check(Sqlite().bind_blob64(stmt_, index, size ? data : "", size, SQLITE_TRANSIENT));
    return *this;
  }
  // True while a row is there; throws on an error.
  bool Step(const std::string& what) {
    const int rc = Sqlite().step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    ThrowStoreError(db_, what);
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

// A write transaction, taken with the write lock at once; rolled back unless
// committed.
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

std::int64_t PragmaInt(sqlite3* db, const char* sql) {
  Statement pragma(db, sql);
  return pragma.Step("读取注册表存储的文件头失败") ? pragma.Int(0) : 0;
}

// What the file is, found by reading alone: our store (application id and
// schema version), a database without any table yet (a new file), or anything
// else, which is never written to.
Identity Identify(sqlite3* db) {
  // Plain pragmas rather than one query over the pragma functions: far cheaper
  // to prepare; outside a write transaction IdentifyNow holds them in one read.
  const std::int64_t id = PragmaInt(db, "PRAGMA application_id");
  if (id == kApplicationId) {
    return PragmaInt(db, "PRAGMA user_version") == kSchemaVersion ? Identity::kStore
                                                                  : Identity::kForeign;
  }
  if (id != 0) return Identity::kForeign;
  return PragmaInt(db, "SELECT count(*) FROM sqlite_schema") == 0 ? Identity::kEmpty
                                                                  : Identity::kForeign;
}

// Key ids by their folded paths (as Store::key_ids) of the store's first keys:
// the keys an export opens, found with one statement in the read that identifies
// the file instead of one look-up (and one read of the file) per level. Ids only
// ever grow and a parent is created before its children, so taking the keys in
// id order sees every parent before its children; a key beyond the first ones
// is looked up when it is opened.
using KeyIds = std::map<std::string, std::int64_t>;
constexpr int kKeysReadAtOpen = 64;

void ReadFirstKeys(sqlite3* db, KeyIds& key_ids) {
  Statement keys(db, "SELECT id, parent, folded FROM registry_key ORDER BY id LIMIT ?1");
  keys.Bind(1, std::int64_t{kKeysReadAtOpen});
  std::map<std::int64_t, std::string> paths{{kHiveKeyId, std::string()}};
  while (keys.Step("读取注册表键失败")) {
    if (keys.ColumnType(1) == SQLITE_NULL) continue;  // the hive
    const auto parent = paths.find(keys.Int(1));
    if (parent == paths.end()) continue;
    std::string path = parent->second + keys.Text(2) + '\\';
    key_ids.emplace(path, keys.Int(0));
    paths.emplace(keys.Int(0), std::move(path));
  }
}

// Identify in one read transaction: its reads must see one state of the file,
// not the "no id yet" of before and the tables of after another process's
// creation of the store. With `key_ids`, a store's first keys are read in the
// same transaction.
// Throws Sysutils::ERegistryError; `failure` (when given) gets SQLite's extended
// code of what failed, which the rollback would otherwise overwrite.
Identity IdentifyNow(sqlite3* db, int* failure = nullptr, KeyIds* key_ids = nullptr) {
  Execute(db, "BEGIN", "读取注册表存储的文件头失败");
  try {
    const Identity identity = Identify(db);
    if (identity == Identity::kStore && key_ids) ReadFirstKeys(db, *key_ids);
    Execute(db, "COMMIT", "读取注册表存储的文件头失败");
    return identity;
  } catch (...) {
    if (failure) *failure = Sqlite().extended_errcode(db);
    Sqlite().exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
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

Database Connect(const std::string& path, int flags) {
  sqlite3* raw = nullptr;
  const int rc = Sqlite().open_v2(path.c_str(), &raw, flags, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) return nullptr;
  Sqlite().busy_timeout(db.get(), kBusyTimeoutMs);
  return db;
}

// The store file of the process: one connection, shared by every TRegistry,
// opened read-only (so that a store in a folder or on a medium the user cannot
// write stays readable, and a read writes nothing at all) and reopened for
// writing when a write is first asked for. The rollback journal rather than
// WAL: a WAL reader writes to the shared-memory file beside the store.
struct Store {
  Database db;
  bool writable = false;
  std::string path;  // UTF-8
  dev_t device = 0;
  ino_t inode = 0;
  pid_t owner = 0;  // a connection must not be used across fork()
  // Ids of keys found or created, by their folded path. The store has no way
  // to delete a key, so an id once found stays right for this file.
  KeyIds key_ids;

  // The look-ups prepared once on `db` (see Statement).
  sqlite3_stmt* find_key = nullptr;
  sqlite3_stmt* value_type = nullptr;
  sqlite3_stmt* value = nullptr;
  sqlite3_stmt* value_names = nullptr;

  ~Store() {
    // Inherited from the parent process: closing it here could disturb the
    // parent's locks, so it is left as it is.
    if (owner != getpid()) {
      static_cast<void>(db.release());
      return;
    }
    FinalizeStatements();
  }

  void FinalizeStatements() {
    for (sqlite3_stmt** slot : {&find_key, &value_type, &value, &value_names}) {
      Sqlite().finalize(*slot);
      *slot = nullptr;
    }
  }

  // Reopens the file for writing; with `initialise` a missing file is created
  // and an empty database gets the store's schema. False when the file cannot
  // be written or is no store. Nothing is written before the file has been read
  // and found to be ours or empty.
  bool MakeWritable(bool initialise) {
    if (writable) return true;
    Database rw = Connect(path, SQLITE_OPEN_READWRITE | (initialise ? SQLITE_OPEN_CREATE : 0));
    // SQLite opens a file it may not write read-only without a word.
    if (!rw || Sqlite().db_readonly(rw.get(), "main") != 0) return false;
    try {
      const Identity identity = IdentifyNow(rw.get());
      if (identity == Identity::kForeign) return false;
      if (identity == Identity::kEmpty && !initialise) return false;
      // A store of an earlier version may be in WAL mode: back to the rollback
      // journal, when no other process has it open (else on a later write).
      Sqlite().exec(rw.get(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
      Execute(rw.get(), "PRAGMA synchronous = FULL", "设置注册表存储的同步方式失败");
      if (identity == Identity::kEmpty && !PrepareStore(rw.get())) return false;
    } catch (const Sysutils::ERegistryError&) {
      return false;
    }
    FinalizeStatements();
    db = std::move(rw);
    writable = true;
    struct stat info;
    if (stat(path.c_str(), &info) == 0) {
      device = info.st_dev;
      inode = info.st_ino;
    }
    return true;
  }
};

std::recursive_mutex& StoreMutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::shared_ptr<Store>& CurrentStore() {
  static std::shared_ptr<Store> store;
  return store;
}

// The store for a look-up (`create` false) or for creating keys. Nothing when
// there is no store file (then SQLite is not even loaded), SQLite cannot be
// loaded, or the file cannot be opened or is no store; without `create` an
// empty database is no store either, since it holds nothing to find. The
// caller holds StoreMutex().
std::shared_ptr<Store> AcquireStore(bool create) {
  const StoreLocation location = ChooseStore();
  const std::string path = Utf8FromAnsi(location.path.view());
  std::shared_ptr<Store>& current = CurrentStore();
  struct stat info;
  const bool exists = stat(path.c_str(), &info) == 0;
  if (exists && current && current->owner == getpid() && current->path == path &&
      current->device == info.st_dev && current->inode == info.st_ino) {
    if (!create || current->writable) return current;
  } else {
    current.reset();  // another file now, or none: the old connection is done with
    if (!exists && !create) return nullptr;
  }
  if (LoadSqlite() == nullptr) return nullptr;

  auto store = current ? current : std::make_shared<Store>();
  store->path = path;
  store->owner = getpid();
  if (exists) {
    store->device = info.st_dev;
    store->inode = info.st_ino;
  }
  if (!store->db && exists) {
    store->db = Connect(path, SQLITE_OPEN_READONLY);
    if (!store->db) return nullptr;
    try {
      Identity identity;
      int failure = SQLITE_OK;
      try {
        identity = IdentifyNow(store->db.get(), &failure, &store->key_ids);
      } catch (const Sysutils::ERegistryError&) {
        // A writer killed in the middle of a write left its journal: only a
        // connection that may write can roll it back before anyone reads.
        if (failure != SQLITE_READONLY_ROLLBACK || !store->MakeWritable(false)) {
          throw;
        }
        identity = IdentifyNow(store->db.get(), nullptr, &store->key_ids);
      }
      if (identity == Identity::kForeign || (identity == Identity::kEmpty && !create)) {
        return nullptr;
      }
    } catch (const Sysutils::ERegistryError&) {
      return nullptr;
    }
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
  std::shared_ptr<Store> store;     // the store the open key is in
  std::optional<std::int64_t> key;  // the open key's id
  AnsiString key_path;              // for messages
  bool read_only = false;           // opened with OpenKeyReadOnly

  std::string Where(const AnsiString& name) const {
    return "“" + Utf8FromAnsi(name.view()) + "”（HKEY_LOCAL_MACHINE\\" +
           Utf8FromAnsi(key_path.view()) + "）";
  }

  sqlite3* Db(const AnsiString& name) const {
    if (!key || !store || !store->db) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("访问注册表值“" + Utf8FromAnsi(name.view()) + "”失败：没有打开的键"));
    }
    return store->db.get();
  }

  // The connection for a write, reopened for writing on the first one.
  sqlite3* WritableDb(const AnsiString& name) {
    sqlite3* db = Db(name);
    if (read_only) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("写入注册表值" + Where(name) + "失败：键是只读打开的"));
    }
    if (store->writable) return db;
    if (!store->MakeWritable(false)) {
      throw Sysutils::ERegistryError(AnsiFromUtf8("写入注册表值" + Where(name) +
                                                  "失败：注册表存储“" + store->path + "”不能写入"));
    }
    return store->db.get();
  }

  // The id of the key at `levels`, or nothing when a level is missing.
  std::optional<std::int64_t> Find(const std::vector<std::u16string>& levels) const {
    std::int64_t id = kHiveKeyId;
    std::string path;  // folded, each level followed by a backslash
    for (const auto& level : levels) {
      const std::string folded = Folded(level);
      path += folded + '\\';
      const auto known = store->key_ids.find(path);
      if (known != store->key_ids.end()) {
        id = known->second;
        continue;
      }
      Statement find(store->db.get(),
                     "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2",
                     &store->find_key);
      find.Bind(1, id).Bind(2, folded);
      if (!find.Step("查找注册表键失败")) return std::nullopt;
      id = find.Int(0);
      store->key_ids.emplace(path, id);
    }
    return id;
  }

  std::int64_t Create(const std::vector<std::u16string>& levels) {
    sqlite3* db = store->db.get();
    WriteTransaction transaction(db);
    std::int64_t id = kHiveKeyId;
    for (const auto& level : levels) {
      Statement find(db, "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
      find.Bind(1, id).Bind(2, Folded(level));
      if (find.Step("查找注册表键失败")) {
        id = find.Int(0);
        continue;
      }
      Statement insert(db, "INSERT INTO registry_key (parent, name, folded) VALUES (?1, ?2, ?3)");
      insert.Bind(1, id).Bind(2, Utf8FromWide(level)).Bind(3, Folded(level));
      insert.Step("创建注册表键失败");
      id = Sqlite().last_insert_rowid(db);
    }
    transaction.Commit();
    return id;
  }

  // Writes one value, replacing one of any kind; keeps its place in the listing.
  void Write(const AnsiString& name, int type, const std::function<void(Statement&)>& bind_data) {
    const std::lock_guard lock(StoreMutex());
    const std::u16string wide = WideFromAnsi(name.view());
    if (wide.size() > kMaxValueNameLength) {
      Db(name);
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("写入注册表值" + Where(name) + "失败：值名称超过 16383 个字符"));
    }
    sqlite3* handle = WritableDb(name);
    try {
      WriteTransaction transaction(handle);
      Statement upsert(handle,
                       "INSERT INTO registry_value (key, name, folded, type, data) "
                       "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT (key, folded) "
                       "DO UPDATE SET type = excluded.type, data = excluded.data");
      upsert.Bind(1, *key).Bind(2, Utf8FromWide(wide)).Bind(3, Folded(wide)).Bind(4, type);
      bind_data(upsert);
      upsert.Step("写入");
      transaction.Commit();
    } catch (const Sysutils::ERegistryError& error) {
      throw Sysutils::ERegistryError(AnsiFromUtf8("写入注册表值" + Where(name) + "失败：") +
                                     error.Message());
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
  const auto levels = KeyPathLevels(key);
  if (!levels) return false;
  const std::lock_guard lock(StoreMutex());
  try {
    // Opened only now, so that a run that reads no setting never touches the
    // file; for writing only when a key has to be created.
    std::shared_ptr<Store> store = AcquireStore(false);
    std::optional<std::int64_t> id;
    impl_->store = store;
    if (store) id = impl_->Find(*levels);
    if (!id && can_create) {
      if (!store) store = AcquireStore(true);
      if (!store || !store->MakeWritable(true)) return false;
      impl_->store = store;
      id = impl_->Create(*levels);
    }
    if (!id) {
      impl_->store.reset();
      return false;
    }
    impl_->key = id;
    impl_->key_path = key;
    return true;
  } catch (const Sysutils::ERegistryError&) {
    impl_->store.reset();
    return false;
  }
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
  impl_->key_path = AnsiString();
  impl_->read_only = false;
}

bool TRegistry::HasCurrentKey() const { return impl_->key.has_value(); }

RegDataType TRegistry::GetDataType(const AnsiString& name) const {
  const std::lock_guard lock(StoreMutex());
  if (!impl_->key) return RegDataType::kNone;
  try {
    Statement find(impl_->Db(name),
                   "SELECT type FROM registry_value WHERE key = ?1 AND folded = ?2",
                   &impl_->store->value_type);
    find.Bind(1, *impl_->key).Bind(2, Folded(WideFromAnsi(name.view())));
    if (!find.Step("读取注册表值失败")) return RegDataType::kNone;
    return KindOfTypeCode(static_cast<std::uint32_t>(find.Int(0)));
  } catch (const Sysutils::ERegistryError&) {
    return RegDataType::kNone;
  }
}

bool TRegistry::ValueExists(const AnsiString& name) const {
  return GetDataType(name) != RegDataType::kNone;
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
  const std::lock_guard lock(StoreMutex());
  sqlite3* db = impl_->Db(name);
  Statement find(db, "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2",
                 &impl_->store->value);
  find.Bind(1, *impl_->key).Bind(2, Folded(WideFromAnsi(name.view())));
  if (!find.Step("读取注册表值" + impl_->Where(name) + "失败")) return AnsiString();
  const RegDataType kind = KindOfTypeCode(static_cast<std::uint32_t>(find.Int(0)));
  if (kind != RegDataType::kString && kind != RegDataType::kExpandString) {
    throw Sysutils::ERegistryError(
        AnsiFromUtf8("注册表值" + impl_->Where(name) + "不是字符串，无法读取"));
  }
  std::string text = find.Text(1);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return AnsiFromUtf8(text);
}

// Narrow text natively is GB18030, which holds every character: the narrow read
// loses nothing.
std::u16string TRegistry::ReadWideString(const AnsiString& name) const {
  return WideFromAnsi(ReadString(name).view());
}

int TRegistry::ReadInteger(const AnsiString& name) const {
  const std::lock_guard lock(StoreMutex());
  sqlite3* db = impl_->Db(name);
  Statement find(db, "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2",
                 &impl_->store->value);
  find.Bind(1, *impl_->key).Bind(2, Folded(WideFromAnsi(name.view())));
  if (!find.Step("读取注册表值" + impl_->Where(name) + "失败")) {
    throw Sysutils::ERegistryError(AnsiFromUtf8("注册表值" + impl_->Where(name) + "不存在"));
  }
  const std::int64_t number = find.Int(1);
  if (KindOfTypeCode(static_cast<std::uint32_t>(find.Int(0))) != RegDataType::kInteger ||
      find.ColumnType(1) != SQLITE_INTEGER || number < INT32_MIN || number > INT32_MAX) {
    throw Sysutils::ERegistryError(
        AnsiFromUtf8("注册表值" + impl_->Where(name) + "不是整数，无法读取"));
  }
  return static_cast<int>(number);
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

bool TRegistry::DeleteValue(const AnsiString& name) {
  const std::lock_guard lock(StoreMutex());
  if (!impl_->key) return false;
  try {
    // Nothing to delete writes nothing (and needs no right to write).
    if (GetDataType(name) == RegDataType::kNone) return false;
    sqlite3* db = impl_->WritableDb(name);
    WriteTransaction transaction(db);
    Statement remove(db, "DELETE FROM registry_value WHERE key = ?1 AND folded = ?2");
    remove.Bind(1, *impl_->key).Bind(2, Folded(WideFromAnsi(name.view())));
    remove.Step("删除注册表值失败");
    const bool deleted = Sqlite().changes(db) > 0;
    transaction.Commit();
    return deleted;
  } catch (const Sysutils::ERegistryError&) {
    return false;
  }
}

void TRegistry::GetValueNames(Classes::TStrings& names) const {
  names.Clear();
  const std::lock_guard lock(StoreMutex());
  if (!impl_->key) return;
  try {
    Statement list(impl_->Db(AnsiString()),
                   "SELECT name FROM registry_value WHERE key = ?1 ORDER BY rowid",
                   &impl_->store->value_names);
    list.Bind(1, *impl_->key);
    while (list.Step("列出注册表值失败")) names.Add(AnsiFromUtf8(list.Text(0)));
  } catch (const Sysutils::ERegistryError&) {
    names.Clear();
  }
}

void SetRegistryStorePath(const AnsiString& path) { g_store_path = path; }

AnsiString RegistryStorePath() { return ChooseStore().path; }

}  // namespace platform
