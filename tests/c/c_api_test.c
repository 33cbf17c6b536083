/* The module as a C program meets it: only the public headers, compiled as C,
 * linked against libsbrep.so or sbrep.dll's import library.
 *
 *   c_api_test SOURCE EXPECTED FOLDER
 *
 * SOURCE is a filing-data file, EXPECTED the statements file it gives with the
 * tax card set below, FOLDER an empty folder for the output (on Windows the
 * folder dialog is answered with it). Exit status: the number of failed checks. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "c_test.h"
#include "dialogs.h"
#include "sbrep/sbrep.h"
#include "sbrep/settings.h"

int c_test_failures = 0;

/* Narrow texts in the ANSI code page (936) / GB18030: the same bytes. */
#define INVOICE_FAILURE \
  "\xc3\xbb\xd3\xd0\xc9\xfa\xb3\xc9\xb7\xa2\xc6\xb1\xc3\xf7\xcf\xb8\xce\xc4\xbc\xfe\xa3\xa1"
#define STATEMENTS_FAILURE                                                                   \
  "\xc3\xbb\xd3\xd0\xc9\xfa\xb3\xc9\xd7\xca\xb2\xfa\xb8\xba\xd5\xae\xb1\xed\xa1\xa2\xc0\xfb" \
  "\xc8\xf3\xb1\xed\xce\xc4\xbc\xfe\xa3\xa1"
#define TAX_CARD "\xcb\xb0\xbf\xa8"
#define HOLDER_NAME "\xc4\xc9\xcb\xb0\xc8\xcb\xc3\xfb\xb3\xc6"
#define HOLDER_CODE "\xc4\xc9\xcb\xb0\xc8\xcb\xca\xb6\xb1\xf0\xba\xc5"
#define SYSTEM "\xcf\xb5\xcd\xb3\xb2\xce\xca\xfd"
#define YEAR "\xcb\xf9\xca\xf4\xc4\xea\xb6\xc8"
#define MONTH "\xcb\xf9\xca\xf4\xd4\xc2\xb7\xdd"
#define DATA_INTERFACE "\xca\xfd\xbe\xdd\xbd\xd3\xbf\xda"
#define NAMESPACE "\xc3\xfc\xc3\xfb\xbf\xd5\xbc\xe4"
#define SETUP "\xc2\xb7\xbe\xb6"
#define POSITIONS "\xb4\xb0\xcc\xe5\xce\xbb\xd6\xc3"
#define ENTITY_NAME                                                                          \
  "\xbb\xaa\xd0\xc5\xc9\xcc\xc3\xb3\xd3\xd0\xcf\xde\xb9\xab\xcb\xbe\x20\x26\x20\x3c\xb2\xe2" \
  "\xca\xd4\x3e"

/* The product the C++ tests do not use; everything of this program lies below. */
#define PRODUCT "SbrepCTest"
#define RUN_KEY "SOFTWARE\\Orvantis\\SbrepCTest\\Run"

static void PutString(const char* sub_key, const char* name, const char* value,
                      const char* product) {
  CHECK_INT(SbrepRegistryPutString(sub_key, name, value, product, NULL, 0, NULL), SBREP_OK);
}

static void TestExportKinds(const char* missing_source) {
  char buffer[64];

  memset(buffer, 'x', sizeof buffer);
  CHECK_INT(SetSBRepData(missing_source, 7, buffer), 0);
  CHECK_INT(buffer[0], 'x');

  CHECK_INT(SetSBRepData(missing_source, 3, buffer), -1);
  CHECK_TEXT(buffer, INVOICE_FAILURE);
  CHECK(GetLastExportError()[0] != '\0');

  CHECK_INT(SetSBRepData(missing_source, 1, buffer), -1);
  CHECK_TEXT(buffer, STATEMENTS_FAILURE);
  CHECK(strstr(GetLastExportError(), "no-such-filing.xml") != NULL);
}

static void TestStatementExport(const char* source, const char* expected, const char* folder) {
  char buffer[64] = "";
  char shown[512] = "";
  char written[1024];
  int answering;
  int result;

  /* The tax card of the expected file, through the C settings functions. */
  PutString(TAX_CARD, HOLDER_NAME, ENTITY_NAME, "");
  PutString(TAX_CARD, HOLDER_CODE, "91310105MA1FL2B63K", "");
  CHECK_INT(SbrepRegistryPutInteger(SYSTEM, YEAR, 2026, "", NULL), SBREP_OK);
  CHECK_INT(SbrepRegistryPutInteger(SYSTEM, MONTH, 11, "", NULL), SBREP_OK);
  PutString(DATA_INTERFACE, NAMESPACE, "http://schemas.accounting.org.cn", "");

  answering = StartAnsweringDialogs(folder);
  result = SetSBRepData(source, 1, buffer);
  StopAnsweringDialogs(shown, sizeof shown);
  CHECK(_SysArg != NULL);
  CHECK(_TaxCard != NULL);
  if (!answering) {
    /* No terminal to ask: the folder choice is cancelled. */
    CHECK_INT(result, -1);
    CHECK_TEXT(buffer, STATEMENTS_FAILURE);
    CHECK(GetLastExportError()[0] != '\0');
    return;
  }
  CHECK_INT(result, 0);
  CHECK_TEXT(GetLastExportError(), "");
  snprintf(written, sizeof written, "%s\\YDCWBB_91310105MA1FL2B63K_202611.XML", folder);
  CHECK(strstr(shown, written) != NULL);
  {
    long expected_size = 0, written_size = -1;
    char* want = ReadWholeFile(expected, &expected_size);
    char* got = ReadWholeFile(written, &written_size);
    CHECK(want != NULL);
    CHECK(got != NULL);
    CHECK_INT(written_size, expected_size);
    CHECK(want && got && written_size == expected_size &&
          memcmp(want, got, (size_t)expected_size) == 0);
    free(want);
    free(got);
  }
}

static void TestStrings(void) {
  char buffer[64];
  size_t length = 99;
  int number = 0;

  CHECK_INT(SbrepRegistryPutString("S", "name", "first", PRODUCT, buffer, sizeof buffer, &length),
            SBREP_OK);
  CHECK_TEXT(buffer, "");
  CHECK_INT(length, 0);
  CHECK_INT(SbrepRegistryPutString("S", "name", "second", PRODUCT, buffer, sizeof buffer, &length),
            SBREP_OK);
  CHECK_TEXT(buffer, "first");
  CHECK_INT(length, 5);
  CHECK_INT(SbrepRegistryGetString("S", "name", "D", PRODUCT, buffer, sizeof buffer, &length),
            SBREP_OK);
  CHECK_TEXT(buffer, "second");
  CHECK_TEXT(SbrepGetLastSettingsError(), "");

  /* Missing: empty; another kind: the default. */
  CHECK_INT(SbrepRegistryGetString("S", "none", "D", PRODUCT, buffer, sizeof buffer, NULL),
            SBREP_OK);
  CHECK_TEXT(buffer, "");
  CHECK_INT(SbrepRegistryPutInteger("S", "number", -7, PRODUCT, &number), SBREP_OK);
  CHECK_INT(number, 0);
  CHECK_INT(SbrepRegistryPutInteger("S", "number", 8, PRODUCT, &number), SBREP_OK);
  CHECK_INT(number, -7);
  CHECK_INT(SbrepRegistryGetString("S", "number", "D", PRODUCT, buffer, sizeof buffer, NULL),
            SBREP_OK);
  CHECK_TEXT(buffer, "D");
  CHECK_INT(SbrepRegistryGetInteger("S", "number", 5, PRODUCT, &number), SBREP_OK);
  CHECK_INT(number, 8);
  CHECK_INT(SbrepRegistryGetInteger("S", "name", 5, PRODUCT, &number), SBREP_OK);
  CHECK_INT(number, 5);
  CHECK_INT(SbrepRegistryGetInteger("S", "name", 5, PRODUCT, NULL), SBREP_ERROR_ARGUMENT);
  CHECK(SbrepGetLastSettingsError()[0] != '\0');
}

static void TestSmallBuffers(void) {
  char small[6];
  size_t length = 0;

  /* "second" needs 7 bytes. */
  CHECK_INT(SbrepRegistryGetString("S", "name", "", PRODUCT, small, sizeof small, &length),
            SBREP_ERROR_BUFFER);
  CHECK_INT(length, 6);
  CHECK_TEXT(small, "");
  CHECK(SbrepGetLastSettingsError()[0] != '\0');
  CHECK_INT(SbrepRegistryGetString("S", "name", "", PRODUCT, NULL, 0, &length), SBREP_ERROR_BUFFER);
  CHECK_INT(length, 6);

  /* A put whose old value does not fit writes nothing. */
  CHECK_INT(SbrepRegistryPutString("S", "name", "third", PRODUCT, small, sizeof small, &length),
            SBREP_ERROR_BUFFER);
  CHECK_INT(length, 6);
  CHECK_INT(SbrepRegistryGetString("S", "name", "", PRODUCT, small, sizeof small, NULL),
            SBREP_ERROR_BUFFER);
}

/* Text the narrow code page cannot hold (a lead byte followed by a byte that
 * is no trail byte, in code page 936 as in GB18030) in any text argument: the
 * call refuses it, and neither the value nor its key changes. */
static void TestTextTheCodePageCannotHold(void) {
#define BAD "a\x81\x20z"
  char buffer[32];
  int number = 0;
  int deleted = 0;
  int i;
  SbrepFormPosition form = {1, 2, 3, 4, 0, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  PutString("T", "v", "kept", PRODUCT);
  for (i = 0; i < 11; ++i) {
    int status = -1;
    switch (i) {
      case 0:
        status = SbrepRegistryPutString("T", "v", BAD, PRODUCT, NULL, 0, NULL);
        break;
      case 1:
        status = SbrepRegistryPutString("T", BAD, "x", PRODUCT, NULL, 0, NULL);
        break;
      case 2:
        status = SbrepRegistryPutString(BAD, "v", "x", PRODUCT, NULL, 0, NULL);
        break;
      case 3:
        status = SbrepRegistryPutString("T", "v", "x", BAD, NULL, 0, NULL);
        break;
      case 4:
        status = SbrepRegistryPutInteger("T", BAD, 1, PRODUCT, &number);
        break;
      case 5:
        status = SbrepRegistryDeleteValue("T", BAD, PRODUCT, &deleted);
        break;
      case 6:
        status = SbrepSaveFormPos("F", &form, BAD);
        break;
      case 7:
        status = SbrepSaveFormPos(BAD, &form, "");
        break;
      case 8:
        status = SbrepRegistryGetString(BAD, "v", "D", PRODUCT, buffer, sizeof buffer, NULL);
        break;
      case 9:
        status = SbrepRegistryGetInteger("T", BAD, 5, PRODUCT, &number);
        break;
      case 10:
        status = SbrepGetSetupPath(BAD, PRODUCT, buffer, sizeof buffer, NULL);
        break;
    }
    if (status != SBREP_ERROR_CONVERT) fprintf(stderr, "code page case %d\n", i);
    CHECK_INT(status, SBREP_ERROR_CONVERT);
    CHECK(SbrepGetLastSettingsError()[0] != '\0');
  }
  CHECK_INT(SbrepRegistryGetString("T", "v", "D", PRODUCT, buffer, sizeof buffer, NULL), SBREP_OK);
  CHECK_TEXT(buffer, "kept");
  CHECK_INT(SbrepRegistryGetString(POSITIONS, "F", "D", "", buffer, sizeof buffer, NULL), SBREP_OK);
  CHECK_TEXT(buffer, "");
#undef BAD
}

/* Whether the packed names (each followed by its zero) hold `name`. */
static int HasName(const char* names, int count, const char* name) {
  int i;
  for (i = 0; i < count; ++i) {
    if (strcmp(names, name) == 0) return 1;
    names += strlen(names) + 1;
  }
  return 0;
}

static void TestNamesAndDelete(void) {
  char buffer[64];
  size_t length = 0;
  int count = -1, opened = -1, deleted = -1;

  PutString("N", "b", "2", PRODUCT);
  PutString("N", "a", "1", PRODUCT);
  PutString("N", "", "default", PRODUCT);
  CHECK_INT(
      SbrepRegistryGetValueNames("N", PRODUCT, buffer, sizeof buffer, &length, &count, &opened),
      SBREP_OK);
  CHECK_INT(count, 3);
  CHECK_INT(opened, 1);
  /* "", "a", "b", each with its zero, in the order of the registry (natively of writing) */
  CHECK_INT(length, 5);
  CHECK(HasName(buffer, count, ""));
  CHECK(HasName(buffer, count, "a"));
  CHECK(HasName(buffer, count, "b"));

  CHECK_INT(SbrepRegistryDeleteValue("N", "a", PRODUCT, &deleted), SBREP_OK);
  CHECK_INT(deleted, 1);
  CHECK_INT(SbrepRegistryDeleteValue("N", "a", PRODUCT, &deleted), SBREP_OK);
  CHECK_INT(deleted, 0);
  CHECK_INT(SbrepRegistryGetValueNames("N", PRODUCT, buffer, sizeof buffer, NULL, &count, NULL),
            SBREP_OK);
  CHECK_INT(count, 2);
}

/* The read-only calls: what each finds, and that none of them creates a key. */
static void TestReadOnly(void) {
  char buffer[64];
  char small[4];
  size_t length = 99;
  int kind = -1, number = 5, count = -1, found = -1;

  PutString("R", "text", "stored", PRODUCT);
  CHECK_INT(SbrepRegistryPutInteger("R", "number", -9, PRODUCT, NULL), SBREP_OK);

  CHECK_INT(SbrepRegistryReadString("R", "text", PRODUCT, buffer, sizeof buffer, &length, &kind),
            SBREP_OK);
  CHECK_INT(kind, SBREP_VALUE_STRING);
  CHECK_TEXT(buffer, "stored");
  CHECK_INT(length, 6);
  CHECK_INT(SbrepRegistryReadInteger("R", "number", PRODUCT, &number, &kind), SBREP_OK);
  CHECK_INT(kind, SBREP_VALUE_INTEGER);
  CHECK_INT(number, -9);

  /* The other kind: the empty text, the integer left alone, and the kind found. */
  CHECK_INT(SbrepRegistryReadString("R", "number", PRODUCT, buffer, sizeof buffer, NULL, &kind),
            SBREP_OK);
  CHECK_INT(kind, SBREP_VALUE_INTEGER);
  CHECK_TEXT(buffer, "");
  number = 5;
  CHECK_INT(SbrepRegistryReadInteger("R", "text", PRODUCT, &number, &kind), SBREP_OK);
  CHECK_INT(kind, SBREP_VALUE_STRING);
  CHECK_INT(number, 5);

  /* A buffer too small: the needed length, and the kind all the same. */
  kind = -1;
  CHECK_INT(SbrepRegistryReadString("R", "text", PRODUCT, small, sizeof small, &length, &kind),
            SBREP_ERROR_BUFFER);
  CHECK_INT(length, 6);
  CHECK_INT(kind, SBREP_VALUE_STRING);
  CHECK_TEXT(small, "");
  CHECK(SbrepGetLastSettingsError()[0] != '\0');

  /* A missing value, a missing key: nothing found, and no key made. */
  CHECK_INT(SbrepRegistryReadInteger("R", "none", PRODUCT, &number, &kind), SBREP_OK);
  CHECK_INT(kind, SBREP_VALUE_MISSING);
  CHECK_INT(
      SbrepRegistryReadString("Nowhere\\Deeper", "v", PRODUCT, buffer, sizeof buffer, NULL, &kind),
      SBREP_OK);
  CHECK_INT(kind, SBREP_VALUE_MISSING);
  CHECK_TEXT(SbrepGetLastSettingsError(), "");
  CHECK_INT(SbrepRegistryReadValueNames("Nowhere", PRODUCT, buffer, sizeof buffer, &length, &count,
                                        &found),
            SBREP_OK);
  CHECK_INT(found, 0);
  CHECK_INT(count, 0);
  CHECK_INT(
      SbrepRegistryReadValueNames("R", PRODUCT, buffer, sizeof buffer, &length, &count, &found),
      SBREP_OK);
  CHECK_INT(found, 1);
  CHECK_INT(count, 2);
  CHECK(HasName(buffer, count, "text"));
  CHECK(HasName(buffer, count, "number"));
  CHECK_INT(SbrepRegistryReadValueNames("R", PRODUCT, buffer, sizeof buffer, NULL, NULL, NULL),
            SBREP_ERROR_ARGUMENT);
  CHECK_INT(SbrepRegistryReadString("R", "v", "a\x81\x20z", buffer, sizeof buffer, NULL, &kind),
            SBREP_ERROR_CONVERT);
}

static void TestSetupFolder(void) {
  char buffer[64];
  PutString(SETUP, "", "C:\\Quillmark\\", PRODUCT);
  CHECK_INT(SbrepGetSetupDir(PRODUCT, buffer, sizeof buffer, NULL), SBREP_OK);
  CHECK_TEXT(buffer, "C:\\Quillmark");
  CHECK_INT(SbrepGetSetupPath("a.ini", PRODUCT, buffer, sizeof buffer, NULL), SBREP_OK);
  CHECK_TEXT(buffer, "C:\\Quillmark\\a.ini");
}

static void TestFormPositions(void) {
  SbrepFormPosition saved = {10, -20, 300, 400, 4, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  SbrepFormPosition loaded = {1, 2, 3, 4, 4, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  SbrepFormPosition fixed = {1, 2, 3, 4, 4, SBREP_BORDER_DIALOG, SBREP_WINDOW_NORMAL};
  SbrepFormPosition before;
  char extra[64];
  char stored[64];

  CHECK_INT(SbrepSaveFormPos("Main", &saved, "Split=5"), SBREP_OK);
  CHECK_INT(SbrepRegistryGetString(POSITIONS, "Main", "", "", stored, sizeof stored, NULL),
            SBREP_OK);
  CHECK_TEXT(stored, "Left=10,Top=-20,Width=300,Height=400,Split=5");
  CHECK_INT(SbrepLoadFormPos("Main", &loaded, extra, sizeof extra, NULL), SBREP_OK);
  CHECK_INT(loaded.left, 10);
  CHECK_INT(loaded.top, -20);
  CHECK_INT(loaded.width, 300);
  CHECK_INT(loaded.height, 400);
  CHECK_INT(loaded.position, SBREP_POSITION_DESIGNED);
  CHECK_TEXT(extra, "Split=5");
  /* A border that cannot be resized keeps its size. */
  CHECK_INT(SbrepLoadFormPos("Main", &fixed, NULL, 0, NULL), SBREP_OK);
  CHECK_INT(fixed.width, 3);
  CHECK_INT(fixed.left, 10);

  /* A maximized form saves nothing. */
  saved.window_state = SBREP_WINDOW_MAXIMIZED;
  saved.left = 999;
  CHECK_INT(SbrepSaveFormPos("Main", &saved, ""), SBREP_OK);
  CHECK_INT(SbrepRegistryGetString(POSITIONS, "Main", "", "", stored, sizeof stored, NULL),
            SBREP_OK);
  CHECK_TEXT(stored, "Left=10,Top=-20,Width=300,Height=400,Split=5");

  /* A coordinate that is no integer: a status and its reason, the form unchanged. */
  PutString(POSITIONS, "Bad", "Left=10,Top=x", "");
  loaded.left = 1;
  loaded.top = 2;
  loaded.position = 4;
  before = loaded;
  CHECK_INT(SbrepLoadFormPos("Bad", &loaded, extra, sizeof extra, NULL), SBREP_ERROR_CONVERT);
  CHECK(strchr(SbrepGetLastSettingsError(), 'x') != NULL);
  CHECK(memcmp(&loaded, &before, sizeof loaded) == 0);
  CHECK_INT(SbrepLoadFormPos("Bad", NULL, NULL, 0, NULL), SBREP_ERROR_ARGUMENT);
}

int main(int argc, char** argv) {
  const char* store = getenv("SBREP_REGISTRY");
  if (argc != 4) {
    fprintf(stderr, "usage: c_api_test SOURCE EXPECTED FOLDER\n");
    return 100;
  }
  /* Natively: a fresh settings store for every run. */
  if (store && *store) remove(store);
  SetHostProductKey(RUN_KEY);

  TestExportKinds("no-such-filing.xml");
  TestStatementExport(argv[1], argv[2], argv[3]);
  TestStrings();
  TestSmallBuffers();
  TestTextTheCodePageCannotHold();
  TestNamesAndDelete();
  TestReadOnly();
  TestSetupFolder();
  TestFormPositions();

  SetHostProductKey(NULL);
  if (c_test_failures == 0) printf("c_api_test: all checks passed\n");
  return c_test_failures;
}
