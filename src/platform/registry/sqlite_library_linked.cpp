// SQLite linked into the program (the sbrep tool): the functions are there from
// the start, and this copy of SQLite serves no one else, so it is set up for the
// store's few small reads before its first use.
#include "platform/registry/sqlite_library.h"

namespace platform {
namespace {

constexpr SqliteLibrary kLinked{
    &::sqlite3_open_v2,      &::sqlite3_close_v2,       &::sqlite3_busy_timeout,
    &::sqlite3_db_readonly,  &::sqlite3_db_release_memory, &::sqlite3_errmsg,
    &::sqlite3_extended_errcode,
    &::sqlite3_exec,         &::sqlite3_file_control,   &::sqlite3_prepare_v2,     &::sqlite3_finalize,
    &::sqlite3_reset,        &::sqlite3_clear_bindings, &::sqlite3_bind_int64,
    &::sqlite3_bind_text,    &::sqlite3_bind_blob64,    &::sqlite3_step,
    &::sqlite3_column_type,  &::sqlite3_column_int64,   &::sqlite3_column_text,
    &::sqlite3_column_bytes, &::sqlite3_changes,        &::sqlite3_last_insert_rowid,
    /*ends_with_process=*/true,
};

const SqliteLibrary* Configure() {
  // Each must come before SQLite's initialisation; one fails harmlessly if
  // something initialised it earlier.
  // No page cache allocated in advance: by default every connection's cache
  // starts with 20 pages (about 90 KB), each touched once to chain it, where an
  // export reads three or four pages.
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  // No lock of SQLite's own around every call on the connection: the store
  // makes every call under its own mutex (registry_sqlite.cpp). Nor the counting
  // of memory in use, which nothing asks for.
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  return &kLinked;
}

}  // namespace

const SqliteLibrary* LoadSqlite() {
  static const SqliteLibrary* const configured = Configure();
  return configured;
}

}  // namespace platform
