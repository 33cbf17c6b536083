/* A host that loads libsbrep.so at run time, uses it and unloads it: after
 * dlclose nothing of the library stays mapped in the process.
 *
 *   unload_test LIBRARY
 *
 * The calls run on a thread that has ended before the unload: a thread that
 * called in keeps the library loaded until it ends, since the per-thread
 * reasons are released only then. Exit status: the number of failed checks. */
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>

#include "c_test.h"
#include "sbrep/export_statements.h"

int c_test_failures = 0;

static void* library;

typedef int(Export)(const char*, const char*, const SbrepExportSettings*, char*, size_t, size_t*);
typedef int(SetData)(const char*, int, char*);
typedef int(GetString)(const char*, const char*, const char*, const char*, char*, size_t, size_t*);

static void* Use(void* unused) {
  Export* export_statements = (Export*)(size_t)dlsym(library, "SbrepExportStatements");
  SetData* set_data = (SetData*)(size_t)dlsym(library, "SetSBRepData");
  GetString* get_string = (GetString*)(size_t)dlsym(library, "SbrepRegistryGetString");
  char buffer[64];
  (void)unused;
  CHECK(export_statements && set_data && get_string);
  if (!export_statements || !set_data || !get_string) return NULL;
  CHECK_INT(export_statements("/no/such/filing.xml", "/tmp", NULL, NULL, 0, NULL),
            SBREP_ERROR_EXPORT);
  CHECK_INT(set_data("/no/such/filing.xml", 1, buffer), -1);
  CHECK_INT(get_string("S", "name", "D", "SbrepUnloadTest", buffer, sizeof buffer, NULL), SBREP_OK);
  return NULL;
}

/* Whether a mapping of the process names `name`. */
static int Mapped(const char* name) {
  char line[4096];
  int found = 0;
  FILE* maps = fopen("/proc/self/maps", "r");
  if (!maps) return -1;
  while (fgets(line, sizeof line, maps)) {
    if (strstr(line, name)) found = 1;
  }
  fclose(maps);
  return found;
}

int main(int argc, char** argv) {
  pthread_t thread;
  if (argc != 2) {
    fprintf(stderr, "usage: unload_test LIBRARY\n");
    return 100;
  }
  library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    fprintf(stderr, "unload_test: %s\n", dlerror());
    return 100;
  }
  CHECK_INT(Mapped("libsbrep.so"), 1);
  CHECK_INT(pthread_create(&thread, NULL, Use, NULL), 0);
  pthread_join(thread, NULL);
  CHECK_INT(dlclose(library), 0);
  CHECK_INT(Mapped("libsbrep.so"), 0);
  return c_test_failures;
}
