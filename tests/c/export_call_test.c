/* The unattended export as a C program calls it: only the public headers,
 * linked against libsbrep.so or sbrep.dll's import library, with no terminal
 * (standard input is /dev/null natively) and no dialog answered (a dialog
 * would hang the run under Wine). Prints nothing unless a check fails, so that
 * the runner can tell that the module printed nothing either.
 *
 *   export_call_test SOURCE EXPECTED FOLDER
 *
 * EXPECTED is the statements file SOURCE gives with the tax card below, FOLDER
 * an empty folder for the output. Exit status: the number of failed checks. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_test.h"
#include "sbrep/export_statements.h"
#include "sbrep/settings.h"

#if defined(_WIN32)
#include <wchar.h>
#include <windows.h>
#define SEP "\\"
/* Texts in the ANSI code page (936). */
#define ENTITY_NAME                                                                          \
  "\xbb\xaa\xd0\xc5\xc9\xcc\xc3\xb3\xd3\xd0\xcf\xde\xb9\xab\xcb\xbe\x20\x26\x20\x3c\xb2\xe2" \
  "\xca\xd4\x3e"
#define CHINESE_FOLDER "\xd1\xf9\xb1\xbe" /* 样本 */
#define NOT_TEXT "a\x81"                  /* a lead byte with nothing after it */
#else
#include <pthread.h>
#include <sys/stat.h>
#define SEP "/"
/* Natively the export takes UTF-8. */
#define ENTITY_NAME "华信商贸有限公司 & <测试>"
#define CHINESE_FOLDER "样本"
#define NOT_TEXT "a\xff"
#endif

/* The settings' names for the settings functions: code page 936 / GB18030. */
#define TAX_CARD "\xcb\xb0\xbf\xa8"
#define HOLDER_NAME "\xc4\xc9\xcb\xb0\xc8\xcb\xc3\xfb\xb3\xc6"
#define HOLDER_CODE "\xc4\xc9\xcb\xb0\xc8\xcb\xca\xb6\xb1\xf0\xba\xc5"
#define SYSTEM "\xcf\xb5\xcd\xb3\xb2\xce\xca\xfd"
#define YEAR "\xcb\xf9\xca\xf4\xc4\xea\xb6\xc8"
#define MONTH "\xcb\xf9\xca\xf4\xd4\xc2\xb7\xdd"

#define CODE "91310105MA1FL2B63K"
#define FILE_NAME "YDCWBB_" CODE "_202611.XML"
#define RUN_KEY "SOFTWARE\\Orvantis\\SbrepExportCallTest\\Run"

int c_test_failures = 0;

static char* expected_bytes;
static long expected_size;

static int Exists(const char* path) {
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  fclose(file);
  return 1;
}

/* The file at `path` holds exactly the expected statements. */
static void CheckWritten(const char* path) {
  long size = -1;
  char* got = ReadWholeFile(path, &size);
  CHECK(got != NULL);
  CHECK_INT(size, expected_size);
  CHECK(got && size == expected_size && memcmp(got, expected_bytes, (size_t)size) == 0);
  free(got);
}

static SbrepExportSettings CardOf(const char* code) {
  SbrepExportSettings settings;
  settings.taxpayer_name = ENTITY_NAME;
  settings.taxpayer_code = code;
  settings.namespace_base = "http://schemas.accounting.org.cn";
  settings.period_year = 2026;
  settings.period_month = 11;
  return settings;
}

/* Settings from the store, every one given, and given ones over the store. */
static void TestExports(const char* source, const char* folder) {
  char path[1024];
  char want[1024];
  size_t length = 0;
  SbrepExportSettings settings = CardOf(CODE);

  CHECK_INT(SbrepExportStatements(source, folder, &settings, path, sizeof path, &length), SBREP_OK);
  snprintf(want, sizeof want, "%s" SEP FILE_NAME, folder);
  CHECK_TEXT(path, want);
  CHECK_INT(length, strlen(want));
  CHECK_TEXT(SbrepGetLastExportReason(), "");
  CheckWritten(want);

  /* The tax card from the settings; the code given over it names another file. */
  CHECK_INT(SbrepRegistryPutString(TAX_CARD, HOLDER_NAME, "\xbb\xaa\xd0\xc5", "", NULL, 0, NULL),
            SBREP_OK);
  CHECK_INT(SbrepRegistryPutString(TAX_CARD, HOLDER_CODE, "STORED", "", NULL, 0, NULL), SBREP_OK);
  CHECK_INT(SbrepRegistryPutInteger(SYSTEM, YEAR, 2026, "", NULL), SBREP_OK);
  CHECK_INT(SbrepRegistryPutInteger(SYSTEM, MONTH, 7, "", NULL), SBREP_OK);
  CHECK_INT(SbrepExportStatements(source, folder, NULL, path, sizeof path, NULL), SBREP_OK);
  snprintf(want, sizeof want, "%s" SEP "YDCWBB_STORED_20267.XML", folder);
  CHECK_TEXT(path, want);
  CHECK(Exists(want));
  settings.taxpayer_name = NULL;
  settings.taxpayer_code = "OVER";
  settings.period_year = 0;
  settings.period_month = 0;
  CHECK_INT(SbrepExportStatements(source, folder, &settings, path, sizeof path, NULL), SBREP_OK);
  snprintf(want, sizeof want, "%s" SEP "YDCWBB_OVER_20267.XML", folder);
  CHECK_TEXT(path, want);
}

/* A path buffer too small: the needed length, an empty buffer, no file. */
static void TestSmallBuffer(const char* source, const char* folder) {
  char path[8];
  char want[1024];
  size_t length = 0;
  SbrepExportSettings settings = CardOf("SMALL");

  snprintf(want, sizeof want, "%s" SEP "YDCWBB_SMALL_202611.XML", folder);
  memset(path, 'x', sizeof path);
  CHECK_INT(SbrepExportStatements(source, folder, &settings, path, sizeof path, &length),
            SBREP_ERROR_BUFFER);
  CHECK_INT(length, strlen(want));
  CHECK_TEXT(path, "");
  CHECK(SbrepGetLastExportReason()[0] != '\0');
  CHECK(!Exists(want));
  /* The path not wanted: written all the same. */
  CHECK_INT(SbrepExportStatements(source, folder, &settings, NULL, 0, &length), SBREP_OK);
  CHECK_INT(length, strlen(want));
  CheckWritten(want);
}

/* What the caller gets wrong, and a run that fails: a status, a reason, no file. */
static void TestRefusals(const char* source, const char* folder) {
  char path[256];
  char missing[1024];
  SbrepExportSettings settings = CardOf(CODE);
  struct {
    int year, month;
  } periods[] = {{2026, 0}, {0, 11}, {2026, 13}, {10000, 1}, {-1, 5}};
  size_t i;

  CHECK_INT(SbrepExportStatements(NULL, folder, NULL, path, sizeof path, NULL),
            SBREP_ERROR_ARGUMENT);
  CHECK(SbrepGetLastExportReason()[0] != '\0');
  CHECK_INT(SbrepExportStatements(source, NULL, NULL, path, sizeof path, NULL),
            SBREP_ERROR_ARGUMENT);
  CHECK_INT(SbrepExportStatements(source, "", NULL, path, sizeof path, NULL), SBREP_ERROR_ARGUMENT);
  CHECK_INT(SbrepExportStatements(source, folder, NULL, NULL, 5, NULL), SBREP_ERROR_ARGUMENT);
  for (i = 0; i < sizeof periods / sizeof periods[0]; ++i) {
    settings.period_year = periods[i].year;
    settings.period_month = periods[i].month;
    CHECK_INT(SbrepExportStatements(source, folder, &settings, path, sizeof path, NULL),
              SBREP_ERROR_ARGUMENT);
  }
  settings = CardOf(CODE);
  settings.taxpayer_name = NOT_TEXT;
  CHECK_INT(SbrepExportStatements(source, folder, &settings, path, sizeof path, NULL),
            SBREP_ERROR_ARGUMENT);

  snprintf(missing, sizeof missing, "%s" SEP "no-such-filing.xml", folder);
  CHECK_INT(SbrepExportStatements(missing, folder, NULL, path, sizeof path, NULL),
            SBREP_ERROR_EXPORT);
  CHECK(strstr(SbrepGetLastExportReason(), "no-such-filing.xml") != NULL);
  settings = CardOf("BAD/CODE");
  CHECK_INT(SbrepExportStatements(source, folder, &settings, path, sizeof path, NULL),
            SBREP_ERROR_EXPORT);
  CHECK(strstr(SbrepGetLastExportReason(), "BAD/CODE") != NULL);
}

/* The dry run and the kept file write nothing; a failure gives its code and
 * arguments without changing its reason. */
static void TestFlagsAndFailure(const char* source, const char* folder) {
  char path[1024];
  char want[1024];
  char code[64];
  char arguments[256];
  char reason[1024];
  size_t code_length = 0, arguments_length = 0;
  int count = -1;
  long size = -1;
  char* kept;
  FILE* file;
  SbrepExportSettings settings = CardOf("FLAGS");

  snprintf(want, sizeof want, "%s" SEP "YDCWBB_FLAGS_202611.XML", folder);
  CHECK_INT(SbrepExportStatementsWith(source, folder, &settings, SBREP_EXPORT_DRY_RUN, path,
                                      sizeof path, NULL),
            SBREP_OK);
  CHECK_TEXT(path, want);
  CHECK(!Exists(want));

  file = fopen(want, "wb");
  CHECK(file != NULL);
  if (file) {
    fputs("kept", file);
    fclose(file);
  }
  path[0] = 'x';
  CHECK_INT(SbrepExportStatementsWith(source, folder, &settings, SBREP_EXPORT_NO_CLOBBER, path,
                                      sizeof path, NULL),
            SBREP_ERROR_EXISTS);
  CHECK_TEXT(path, want);
  kept = ReadWholeFile(want, &size);
  CHECK(kept && size == 4 && memcmp(kept, "kept", 4) == 0);
  free(kept);
  CHECK_INT(SbrepExportStatementsWith(source, folder, &settings, 4, path, sizeof path, NULL),
            SBREP_ERROR_ARGUMENT);

  /* No failure after a success. */
  CHECK_INT(SbrepExportStatementsWith(source, folder, &settings, 0, path, sizeof path, NULL),
            SBREP_OK);
  CheckWritten(want);
  CHECK_INT(SbrepGetLastExportFailure(code, sizeof code, NULL, arguments, sizeof arguments, NULL,
                                      &count),
            SBREP_OK);
  CHECK_TEXT(code, "");
  CHECK_INT(count, 0);

  settings = CardOf("BAD/CODE");
  CHECK_INT(SbrepExportStatements(source, folder, &settings, path, sizeof path, NULL),
            SBREP_ERROR_EXPORT);
  snprintf(reason, sizeof reason, "%s", SbrepGetLastExportReason());
  CHECK_INT(SbrepGetLastExportFailure(NULL, 0, &code_length, NULL, 0, &arguments_length, NULL),
            SBREP_ERROR_BUFFER);
  CHECK_INT(code_length, strlen("code_not_for_file_name"));
  CHECK_INT(arguments_length, strlen("BAD/CODE") + 1);
  CHECK_INT(SbrepGetLastExportFailure(code, sizeof code, NULL, arguments, arguments_length, NULL,
                                      &count),
            SBREP_ERROR_BUFFER);
  CHECK_TEXT(arguments, "");
  CHECK_INT(SbrepGetLastExportFailure(code, sizeof code, NULL, arguments, sizeof arguments, NULL,
                                      &count),
            SBREP_OK);
  CHECK_TEXT(code, "code_not_for_file_name");
  CHECK_INT(count, 1);
  CHECK_TEXT(arguments, "BAD/CODE");
  CHECK_TEXT(SbrepGetLastExportReason(), reason);
  CHECK_INT(SbrepGetLastExportFailure(NULL, 5, NULL, arguments, sizeof arguments, NULL, NULL),
            SBREP_ERROR_ARGUMENT);
}

/* A folder with a Chinese name: the path comes back in the caller's text. */
static void TestChineseFolder(const char* source, const char* folder) {
  char sub[1024];
  char path[1024];
  SbrepExportSettings settings = CardOf(CODE);
  snprintf(sub, sizeof sub, "%s" SEP CHINESE_FOLDER, folder);
#if defined(_WIN32)
  {
    char command[1100];
    snprintf(command, sizeof command, "mkdir \"%s\"", sub);
    CHECK_INT(system(command), 0);
  }
#else
  CHECK_INT(mkdir(sub, 0755), 0);
#endif
  CHECK_INT(SbrepExportStatements(source, sub, &settings, path, sizeof path, NULL), SBREP_OK);
  CHECK(strncmp(path, sub, strlen(sub)) == 0);
  CheckWritten(path);
}

#if defined(_WIN32)
/* The UTF-16 form, from a source and into a folder whose names code page 936
 * cannot hold. */
static void TestWide(const char* source, const char* folder) {
  wchar_t wide_folder[512];
  wchar_t wide_source[512];
  wchar_t narrow_source[512];
  wchar_t path[512];
  wchar_t want[600];
  size_t length = 0;
  SbrepExportSettingsW settings = {
      L"\x534e\x4fe1\x5546\x8d38\x6709\x9650\x516c\x53f8 & <\x6d4b\x8bd5>", L"" CODE,
      L"http://schemas.accounting.org.cn", 2026, 11};
  FILE* file;
  char* got;
  long size = 0;

  MultiByteToWideChar(CP_ACP, 0, folder, -1, wide_folder, 500);
  wcscat(wide_folder, L"\\o\xd55c");
  wcscpy(wide_source, wide_folder);
  wcscat(wide_source, L"\\\xd55c.xml");
  MultiByteToWideChar(CP_ACP, 0, source, -1, narrow_source, 512);
  CHECK(CreateDirectoryW(wide_folder, NULL));
  CHECK(CopyFileW(narrow_source, wide_source, FALSE));
  CHECK_INT(SbrepExportStatementsW(wide_source, wide_folder, &settings, path, 512, &length),
            SBREP_OK);
  wcscpy(want, wide_folder);
  wcscat(want,
         L"\\"
         L"" FILE_NAME);
  CHECK(wcscmp(path, want) == 0);
  CHECK_INT(length, wcslen(want));
  CHECK(SbrepGetLastExportReasonW()[0] == L'\0');
  file = _wfopen(want, L"rb");
  CHECK(file != NULL);
  if (file) {
    got = (char*)malloc((size_t)expected_size + 16);
    size = (long)fread(got, 1, (size_t)expected_size + 16, file);
    fclose(file);
    CHECK_INT(size, expected_size);
    CHECK(got && memcmp(got, expected_bytes, (size_t)expected_size) == 0);
    free(got);
  }
  /* A value the code page cannot hold is refused, not garbled. */
  settings.taxpayer_name = L"\xd55c";
  CHECK_INT(SbrepExportStatementsW(wide_source, wide_folder, &settings, path, 512, NULL),
            SBREP_ERROR_ARGUMENT);
  CHECK(SbrepGetLastExportReasonW()[0] != L'\0');
}
#else
struct Exporter {
  const char* source;
  const char* folder;
  const char* code;
  int status;
};

static void* Export(void* argument) {
  struct Exporter* exporter = (struct Exporter*)argument;
  SbrepExportSettings settings = CardOf(exporter->code);
  int i;
  exporter->status = SBREP_OK;
  for (i = 0; i < 20 && exporter->status == SBREP_OK; ++i) {
    exporter->status =
        SbrepExportStatements(exporter->source, exporter->folder, &settings, NULL, 0, NULL);
  }
  return NULL;
}

/* Calls from two threads at once: each run whole, each file right. */
static void TestThreads(const char* source, const char* folder) {
  struct Exporter one = {0}, two = {0};
  pthread_t first, second;
  char path[1024];
  one.source = two.source = source;
  one.folder = two.folder = folder;
  one.code = "THREAD1";
  two.code = "THREAD2";
  CHECK_INT(pthread_create(&first, NULL, Export, &one), 0);
  CHECK_INT(pthread_create(&second, NULL, Export, &two), 0);
  pthread_join(first, NULL);
  pthread_join(second, NULL);
  CHECK_INT(one.status, SBREP_OK);
  CHECK_INT(two.status, SBREP_OK);
  snprintf(path, sizeof path, "%s/YDCWBB_THREAD1_202611.XML", folder);
  CheckWritten(path);
  snprintf(path, sizeof path, "%s/YDCWBB_THREAD2_202611.XML", folder);
  CheckWritten(path);
}
#endif

int main(int argc, char** argv) {
  const char* store = getenv("SBREP_REGISTRY");
  if (argc != 4) {
    fprintf(stderr, "usage: export_call_test SOURCE EXPECTED FOLDER\n");
    return 100;
  }
  if (store && *store) remove(store);
  expected_bytes = ReadWholeFile(argv[2], &expected_size);
  if (!expected_bytes) {
    fprintf(stderr, "export_call_test: cannot read %s\n", argv[2]);
    return 100;
  }
  SetHostProductKey(RUN_KEY);

  TestExports(argv[1], argv[3]);
  TestSmallBuffer(argv[1], argv[3]);
  TestRefusals(argv[1], argv[3]);
  TestFlagsAndFailure(argv[1], argv[3]);
  TestChineseFolder(argv[1], argv[3]);
#if defined(_WIN32)
  TestWide(argv[1], argv[3]);
#else
  TestThreads(argv[1], argv[3]);
#endif

  SetHostProductKey(NULL);
  free(expected_bytes);
  return c_test_failures;
}
