// SQLite for the settings store, reached through one table of functions.
//
// Most runs never open the store: an export given its values on the command line
// reads nothing from it. Two ways of providing the functions, one per program:
// - sqlite_library_dlopen.cpp (the library, which lives in its host's process,
//   and the test programs): Debian's shared libsqlite3, loaded the first time a
//   store is opened. Linked in, it and the maths library its SQL functions need
//   would be mapped and relocated at every start of the host.
// - sqlite_library_linked.cpp (the sbrep tool): SQLite's static archive linked
//   into the program, which costs a start nothing (no library to map, no
//   relocations in a position-dependent program) and spares the store's first
//   open the loading of the library (bench/README.md).
#pragma once

#include <sqlite3.h>

namespace platform {

// The SQLite functions the store calls, named as in sqlite3.h without the prefix.
struct SqliteLibrary {
  decltype(&::sqlite3_open_v2) open_v2;
  decltype(&::sqlite3_close_v2) close_v2;
  decltype(&::sqlite3_busy_timeout) busy_timeout;
  decltype(&::sqlite3_db_readonly) db_readonly;
  decltype(&::sqlite3_db_release_memory) db_release_memory;
  decltype(&::sqlite3_errmsg) errmsg;
  decltype(&::sqlite3_extended_errcode) extended_errcode;
  decltype(&::sqlite3_exec) exec;
  decltype(&::sqlite3_file_control) file_control;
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
  // True where this SQLite is part of the program itself (linked in), so that
  // what is left of it at the end goes only with the process; false for a
  // library its host may unload and load again.
  bool ends_with_process = false;
};

// The functions, ready on the first call (from any thread); null when the
// library cannot be loaded or lacks a function, which the store treats as a
// store it cannot open. Once there, they stay for the life of the process.
const SqliteLibrary* LoadSqlite();

}  // namespace platform
