// Debian's shared libsqlite3, loaded the first time the store is opened.
#include "platform/registry/sqlite_library.h"

#include <dlfcn.h>

namespace platform {
namespace {

// The run-time name Debian's libsqlite3-0 installs (the -dev package adds only
// the link-time name).
constexpr const char* kSqliteSoname = "libsqlite3.so.0";

template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

const SqliteLibrary* Open() {
  // Static, since the address returned below must outlive this call. ends_with_process is not set
  // here and keeps its default, false.
  static SqliteLibrary functions;
  // RTLD_NOW binds the library's undefined functions here, so one that cannot be resolved gives
  // null now instead of failing in a later call. RTLD_LOCAL keeps its symbols from serving
  // libraries loaded afterwards.
  void* library = dlopen(kSqliteSoname, RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  // Stops at the first missing symbol. A function added to SqliteLibrary needs its own Resolve
  // here, or its field stays null while complete is still true.
  const bool complete = Resolve(library, "sqlite3_open_v2", functions.open_v2) &&
                        Resolve(library, "sqlite3_close_v2", functions.close_v2) &&
                        Resolve(library, "sqlite3_busy_timeout", functions.busy_timeout) &&
                        Resolve(library, "sqlite3_db_readonly", functions.db_readonly) &&
                        Resolve(library, "sqlite3_db_release_memory",
                                functions.db_release_memory) &&
                        Resolve(library, "sqlite3_errmsg", functions.errmsg) &&
                        Resolve(library, "sqlite3_extended_errcode", functions.extended_errcode) &&
                        Resolve(library, "sqlite3_exec", functions.exec) &&
                        Resolve(library, "sqlite3_file_control", functions.file_control) &&
                        Resolve(library, "sqlite3_prepare_v2", functions.prepare_v2) &&
                        Resolve(library, "sqlite3_finalize", functions.finalize) &&
                        Resolve(library, "sqlite3_reset", functions.reset) &&
                        Resolve(library, "sqlite3_clear_bindings", functions.clear_bindings) &&
                        Resolve(library, "sqlite3_bind_int64", functions.bind_int64) &&
                        Resolve(library, "sqlite3_bind_text", functions.bind_text) &&
                        Resolve(library, "sqlite3_bind_blob64", functions.bind_blob64) &&
                        Resolve(library, "sqlite3_step", functions.step) &&
                        Resolve(library, "sqlite3_column_type", functions.column_type) &&
                        Resolve(library, "sqlite3_column_int64", functions.column_int64) &&
                        Resolve(library, "sqlite3_column_text", functions.column_text) &&
                        Resolve(library, "sqlite3_column_bytes", functions.column_bytes) &&
                        Resolve(library, "sqlite3_changes", functions.changes) &&
                        Resolve(library, "sqlite3_last_insert_rowid", functions.last_insert_rowid);
  if (!complete) {
    dlclose(library);
    return nullptr;
  }
  // The handle stays open on this path, because the table's pointers lead into the mapped library.
  return &functions;
}

}  // namespace

// The static's initialisation runs Open once, and threads calling meanwhile wait for it. A null
// result is kept too, so later calls do not retry a failed load.
const SqliteLibrary* LoadSqlite() {
  static const SqliteLibrary* const loaded = Open();
  return loaded;
}

}  // namespace platform
