/* SQLite's own floor under the settings store: what a program that links the
 * same SQLite archive as the sbrep tool, configured the same way, pays to open
 * a store read-only and read its rows, with no code of ours.
 *
 *   sbrep_store_floor                  start and exit (the process alone)
 *   sbrep_store_floor STORE one        open, one statement reading every value
 *   sbrep_store_floor STORE each       open, one read transaction per value
 *   sbrep_store_floor STORE checked    as each, every transaction with the
 *                                      store's identity check (stat of the
 *                                      path, PRAGMA data_version)
 *   sbrep_store_floor STORE store      open, then what the store asks SQLite for
 *                                      in an export: one read transaction with
 *                                      data_version, the database header read
 *                                      from the file (application id, schema
 *                                      version) and one statement reading the
 *                                      first rows of the keys and the values
 *   sbrep_store_floor STORE cost N     in one process, after the open: N read
 *                                      transactions of one look-up without and
 *                                      with the identity check; prints the
 *                                      microseconds of each
 *
 * bench/run.sh times the first four as whole processes beside the export. */
#include <sqlite3.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

static sqlite3* db;
static sqlite3_stmt* look_up;
static sqlite3_stmt* begin;
static sqlite3_stmt* commit;
static sqlite3_stmt* version;

static void Run(sqlite3_stmt* statement) {
  while (sqlite3_step(statement) == SQLITE_ROW) {
  }
  sqlite3_reset(statement);
}

static void Prepare(const char* sql, sqlite3_stmt** statement) {
  if (sqlite3_prepare_v2(db, sql, -1, statement, NULL) != SQLITE_OK) {
    fprintf(stderr, "store_floor: %s\n", sqlite3_errmsg(db));
    exit(1);
  }
}

/* One look-up of a value, as the store makes one per setting. */
static void LookUp(sqlite3_int64 row, int checked, const char* path) {
  struct stat info;
  if (checked) {
    Run(begin);
    if (stat(path, &info) != 0) exit(1);
    Run(version);
  }
  sqlite3_bind_int64(look_up, 1, row);
  Run(look_up);
  if (checked) Run(commit);
}

static double NowUs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1e6 + now.tv_nsec / 1e3;
}

int main(int argc, char** argv) {
  const char* mode;
  sqlite3_stmt* all;
  sqlite3_int64 row;
  if (argc < 3) return 0;
  mode = argv[2];
  /* As the tool sets its SQLite up (src/platform/registry/sqlite_library_linked.cpp). */
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, NULL, 0, 0);
  sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
  sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
  if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, NULL) != SQLITE_OK) return 1;
  if (strcmp(mode, "one") == 0) {
    Prepare("SELECT type, data FROM registry_value", &all);
    Run(all);
    sqlite3_finalize(all);
    sqlite3_close(db);
    return 0;
  }
  if (strcmp(mode, "store") == 0) {
    sqlite3_stmt* rows;
    sqlite3_file* file = NULL;
    unsigned char header[100];
    const char* identify[] = {"BEGIN", "PRAGMA data_version"};
    size_t i;
    for (i = 0; i < sizeof identify / sizeof *identify; ++i) {
      Prepare(identify[i], &all);
      Run(all);
      sqlite3_finalize(all);
    }
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
        file->pMethods->xRead(file, header, sizeof header, 0) != SQLITE_OK) {
      return 1;
    }
    Prepare("SELECT NULL, id, parent, folded FROM registry_key UNION ALL "
            "SELECT type, key, folded, data FROM registry_value", &rows);
    Run(rows);
    sqlite3_finalize(rows);
    Prepare("COMMIT", &all);
    Run(all);
    sqlite3_finalize(all);
    sqlite3_close(db);
    return 0;
  }
  Prepare("SELECT type, data FROM registry_value WHERE rowid = ?1", &look_up);
  Prepare("BEGIN", &begin);
  Prepare("COMMIT", &commit);
  Prepare("PRAGMA data_version", &version);
  if (strcmp(mode, "cost") == 0) {
    const int n = argc > 3 ? atoi(argv[3]) : 10000;
    int checked;
    for (checked = 0; checked <= 1; ++checked) {
      const double start = NowUs();
      int i;
      for (i = 0; i < n; ++i) LookUp(1 + i % 5, checked, argv[1]);
      printf("%s %.3f us per read transaction\n", checked ? "checked" : "plain",
             (NowUs() - start) / n);
    }
  } else {
    const int checked = strcmp(mode, "checked") == 0;
    for (row = 1; row <= 5; ++row) LookUp(row, checked, argv[1]);
  }
  sqlite3_finalize(look_up);
  sqlite3_finalize(begin);
  sqlite3_finalize(commit);
  sqlite3_finalize(version);
  sqlite3_close(db);
  return 0;
}
