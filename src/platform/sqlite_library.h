// SQLite for the settings store, loaded the first time a store is opened.
//
// Most runs never open the store: an export given its values on the command line
// reads nothing from it. Linked in, SQLite and the maths library its SQL
// functions need would be mapped and relocated at every start of every program
// of the module, a quarter of a millisecond of an export that takes two
// (bench/README.md); loaded on demand, they cost only the runs that use them.
#pragma once

#include <sqlite3.h>

namespace platform {

// The SQLite functions the store calls, named as in sqlite3.h without the prefix.
struct SqliteLibrary {
  decltype(&::sqlite3_open_v2) open_v2;
  decltype(&::sqlite3_close_v2) close_v2;
  decltype(&::sqlite3_busy_timeout) busy_timeout;
  decltype(&::sqlite3_db_readonly) db_readonly;
  decltype(&::sqlite3_errmsg) errmsg;
  decltype(&::sqlite3_extended_errcode) extended_errcode;
  decltype(&::sqlite3_exec) exec;
  decltype(&::sqlite3_prepare_v2) prepare_v2;
  decltype(&::sqlite3_finalize) finalize;
  decltype(&::sqlite3_reset) reset;
  decltype(&::sqlite3_clear_bindings) clear_bindings;
  decltype(&::sqlite3_bind_int64) bind_int64;
  decltype(&::sqlite3_bind_text) bind_text;
  decltype(&::sqlite3_bind_blob64) bind_blob64;
  decltype(&::sqlite3_step) step;
  decltype(&::sqlite3_column_type) column_type;
  decltype(&::sqlite3_column_int64) column_int64;
  decltype(&::sqlite3_column_text) column_text;
  decltype(&::sqlite3_column_bytes) column_bytes;
  decltype(&::sqlite3_changes) changes;
  decltype(&::sqlite3_last_insert_rowid) last_insert_rowid;
};

// The library, loaded on the first call (from any thread); null when it cannot
// be loaded or lacks a function, which the store treats as a store it cannot
// open. Loaded once, it stays for the life of the process.
const SqliteLibrary* LoadSqlite();

}  // namespace platform
