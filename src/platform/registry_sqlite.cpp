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
// Several processes may use the file at once: WAL journal, a busy timeout, and
// BEGIN IMMEDIATE for every write so that no write is lost to a lock upgrade.
// synchronous=FULL makes every committed write durable.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/registry.h"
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
constexpr std::size_t kMaxKeyNameLength = 255;
constexpr std::size_t kMaxValueNameLength = 16383;

// SQLite's functions; every call below comes after OpenStore has loaded them.
const SqliteLibrary& Sqlite() { return *LoadSqlite(); }

constexpr int kRegSz = 1;
constexpr int kRegExpandSz = 2;
constexpr int kRegBinary = 3;
constexpr int kRegDword = 4;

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

// The key path split into its levels (see OpenKey in the header for the rules);
// nothing when the path is invalid. Split in UTF-16: in the narrow code page a
// backslash byte may be the second byte of a Chinese character.
std::optional<std::vector<std::u16string>> KeyLevels(const AnsiString& key) {
  std::u16string path = WideFromAnsi(key.view());
  if (!path.empty() && path.front() == u'\\') path.erase(0, 1);
  if (!path.empty() && path.front() == u'\\') return std::nullopt;
  std::vector<std::u16string> levels;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find(u'\\', start);
    if (end == std::u16string::npos) end = path.size();
    if (end - start > kMaxKeyNameLength) return std::nullopt;
    if (end > start) levels.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return levels;
}

struct DatabaseCloser {
  void operator()(sqlite3* db) const { Sqlite().close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseCloser>;

// Every SQLite failure becomes one exception: what was tried, what SQLite said.
[[noreturn]] void ThrowStoreError(sqlite3* db, const std::string& what_utf8) {
  throw Sysutils::ERegistryError(AnsiFromUtf8(what_utf8 + "：" + Sqlite().errmsg(db)));
}

class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (Sqlite().prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
      ThrowStoreError(db, "准备注册表存储的查询失败");
    }
  }
  ~Statement() { Sqlite().finalize(stmt_); }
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

std::int64_t PragmaInt(sqlite3* db, const char* sql) {
  Statement pragma(db, sql);
  return pragma.Step("读取注册表存储的文件头失败") ? pragma.Int(0) : 0;
}

// Creates the schema in a file that holds no tables yet; refuses a database of
// anyone else.
bool PrepareStore(sqlite3* db) {
  const std::int64_t id = PragmaInt(db, "PRAGMA application_id");
  if (id == kApplicationId) return true;
  if (id != 0) return false;
  WriteTransaction transaction(db);
  // Read again under the lock: another process may have just created it.
  const std::int64_t id_now = PragmaInt(db, "PRAGMA application_id");
  if (id_now == kApplicationId) return true;
  if (id_now != 0 || PragmaInt(db, "SELECT count(*) FROM sqlite_schema") != 0) return false;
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

// Opens the store, or nothing when SQLite cannot be loaded or the file cannot be
// opened or is no store. Without `create` a missing file stays missing: a
// look-up that may not create keys has nothing to find there anyway.
Database OpenStore(bool create) {
  if (LoadSqlite() == nullptr) return nullptr;
  const StoreLocation location = ChooseStore();
  const std::string path = Utf8FromAnsi(location.path.view());
  if (location.is_default && create) {
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  }
  sqlite3* raw = nullptr;
  const int rc = Sqlite().open_v2(
      path.c_str(), &raw, SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0), nullptr);
  Database db(raw);
  if (rc != SQLITE_OK) return nullptr;
  try {
    Sqlite().busy_timeout(db.get(), kBusyTimeoutMs);
    // The first read of the file header: a file that is no database fails here.
    PragmaInt(db.get(), "PRAGMA application_id");
    // Best effort: when several processes convert a new file at once, one wins
    // and the others find it in WAL mode on their next open.
    Sqlite().exec(db.get(), "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
    Execute(db.get(), "PRAGMA synchronous = FULL", "设置注册表存储的同步方式失败");
    if (!PrepareStore(db.get())) return nullptr;
  } catch (const Sysutils::ERegistryError&) {
    return nullptr;
  }
  return db;
}

RegDataType KindOf(std::int64_t type) {
  switch (type) {
    case kRegSz:
      return RegDataType::kString;
    case kRegExpandSz:
      return RegDataType::kExpandString;
    case kRegDword:
      return RegDataType::kInteger;
    case kRegBinary:
      return RegDataType::kBinary;
    default:
      return RegDataType::kOther;
  }
}

}  // namespace

struct TRegistry::Impl {
  Database db;
  std::optional<std::int64_t> key;  // the open key's id
  AnsiString key_path;              // for messages

  std::string Where(const AnsiString& name) const {
    return "“" + Utf8FromAnsi(name.view()) + "”（HKEY_LOCAL_MACHINE\\" +
           Utf8FromAnsi(key_path.view()) + "）";
  }

  sqlite3* Db(const AnsiString& name) const {
    if (!key) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("访问注册表值“" + Utf8FromAnsi(name.view()) + "”失败：没有打开的键"));
    }
    return db.get();
  }

  // The id of the key at `levels`, or nothing when a level is missing.
  std::optional<std::int64_t> Find(const std::vector<std::u16string>& levels) const {
    std::int64_t id = kHiveKeyId;
    for (const auto& level : levels) {
      Statement find(db.get(), "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
      find.Bind(1, id).Bind(2, Folded(level));
      if (!find.Step("查找注册表键失败")) return std::nullopt;
      id = find.Int(0);
    }
    return id;
  }

  std::int64_t Create(const std::vector<std::u16string>& levels) {
    WriteTransaction transaction(db.get());
    std::int64_t id = kHiveKeyId;
    for (const auto& level : levels) {
      Statement find(db.get(), "SELECT id FROM registry_key WHERE parent = ?1 AND folded = ?2");
      find.Bind(1, id).Bind(2, Folded(level));
      if (find.Step("查找注册表键失败")) {
        id = find.Int(0);
        continue;
      }
      Statement insert(db.get(),
                       "INSERT INTO registry_key (parent, name, folded) VALUES (?1, ?2, ?3)");
      insert.Bind(1, id).Bind(2, Utf8FromWide(level)).Bind(3, Folded(level));
      insert.Step("创建注册表键失败");
      id = Sqlite().last_insert_rowid(db.get());
    }
    transaction.Commit();
    return id;
  }

  // Writes one value, replacing one of any kind; keeps its place in the listing.
  void Write(const AnsiString& name, int type, const std::function<void(Statement&)>& bind_data) {
    sqlite3* handle = Db(name);
    const std::u16string wide = WideFromAnsi(name.view());
    if (wide.size() > kMaxValueNameLength) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("写入注册表值" + Where(name) + "失败：值名称超过 16383 个字符"));
    }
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
TRegistry::~TRegistry() = default;

bool TRegistry::OpenKey(const AnsiString& key, bool can_create) {
  CloseKey();
  const auto levels = KeyLevels(key);
  if (!levels) return false;
  try {
    // Opened only now, so that a run that reads no setting never touches the file.
    if (!impl_->db) impl_->db = OpenStore(can_create);
    if (!impl_->db) return false;
    std::optional<std::int64_t> id = impl_->Find(*levels);
    if (!id && can_create) id = impl_->Create(*levels);
    if (!id) return false;
    impl_->key = id;
    impl_->key_path = key;
    return true;
  } catch (const Sysutils::ERegistryError&) {
    return false;
  }
}

// The store has no access rights of its own: reading only is opening without
// creating anything.
bool TRegistry::OpenKeyReadOnly(const AnsiString& key) { return OpenKey(key, false); }

void TRegistry::CloseKey() {
  impl_->key.reset();
  impl_->key_path = AnsiString();
}

bool TRegistry::HasCurrentKey() const { return impl_->key.has_value(); }

RegDataType TRegistry::GetDataType(const AnsiString& name) const {
  if (!impl_->key) return RegDataType::kNone;
  try {
    Statement find(impl_->db.get(),
                   "SELECT type FROM registry_value WHERE key = ?1 AND folded = ?2");
    find.Bind(1, *impl_->key).Bind(2, Folded(WideFromAnsi(name.view())));
    if (!find.Step("读取注册表值失败")) return RegDataType::kNone;
    return KindOf(find.Int(0));
  } catch (const Sysutils::ERegistryError&) {
    return RegDataType::kNone;
  }
}

bool TRegistry::ValueExists(const AnsiString& name) const {
  return GetDataType(name) != RegDataType::kNone;
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
  sqlite3* db = impl_->Db(name);
  Statement find(db, "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2");
  find.Bind(1, *impl_->key).Bind(2, Folded(WideFromAnsi(name.view())));
  if (!find.Step("读取注册表值" + impl_->Where(name) + "失败")) return AnsiString();
  const RegDataType kind = KindOf(find.Int(0));
  if (kind != RegDataType::kString && kind != RegDataType::kExpandString) {
    throw Sysutils::ERegistryError(
        AnsiFromUtf8("注册表值" + impl_->Where(name) + "不是字符串，无法读取"));
  }
  std::string text = find.Text(1);
  text.resize(text.find('\0') == std::string::npos ? text.size() : text.find('\0'));
  return AnsiFromUtf8(text);
}

int TRegistry::ReadInteger(const AnsiString& name) const {
  sqlite3* db = impl_->Db(name);
  Statement find(db, "SELECT type, data FROM registry_value WHERE key = ?1 AND folded = ?2");
  find.Bind(1, *impl_->key).Bind(2, Folded(WideFromAnsi(name.view())));
  if (!find.Step("读取注册表值" + impl_->Where(name) + "失败")) {
    throw Sysutils::ERegistryError(AnsiFromUtf8("注册表值" + impl_->Where(name) + "不存在"));
  }
  const std::int64_t number = find.Int(1);
  if (KindOf(find.Int(0)) != RegDataType::kInteger || find.ColumnType(1) != SQLITE_INTEGER ||
      number < INT32_MIN || number > INT32_MAX) {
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
  if (!impl_->key) return false;
  try {
    sqlite3* db = impl_->db.get();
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
  if (!impl_->key) return;
  try {
    Statement list(impl_->db.get(),
                   "SELECT name FROM registry_value WHERE key = ?1 ORDER BY rowid");
    list.Bind(1, *impl_->key);
    while (list.Step("列出注册表值失败")) names.Add(AnsiFromUtf8(list.Text(0)));
  } catch (const Sysutils::ERegistryError&) {
    names.Clear();
  }
}

void SetRegistryStorePath(const AnsiString& path) { g_store_path = path; }

AnsiString RegistryStorePath() { return ChooseStore().path; }

}  // namespace platform
