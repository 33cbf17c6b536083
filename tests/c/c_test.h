/* A few checks for the C test program, without a test framework: a failed
 * check prints where and what, and the program's exit status counts them. */
#ifndef SBREP_C_TEST_H
#define SBREP_C_TEST_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The macros compare values and, on a mismatch, raise one shared counter and carry on, so a single
   run can report several failures. The counter is only declared here, and one source file of the
   program has to define it. The file reader supplies the bytes for tests that compare whole files. */
extern int c_test_failures;

#define CHECK(condition)                                                            \
  do {                                                                              \
    if (!(condition)) {                                                             \
      ++c_test_failures;                                                            \
      fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
    }                                                                               \
  } while (0)

/* Both values are stored first, so an argument with side effects, such as a call under test, runs
   once. They are compared as long, which has 32 bits on Windows, so larger values do not fit. */
#define CHECK_INT(actual, expected)                                                              \
  do {                                                                                           \
    long c_test_a = (long)(actual), c_test_e = (long)(expected);                                 \
    if (c_test_a != c_test_e) {                                                                  \
      ++c_test_failures;                                                                         \
      fprintf(stderr, "%s:%d: %s is %ld, expected %ld\n", __FILE__, __LINE__, #actual, c_test_a, \
              c_test_e);                                                                         \
    }                                                                                            \
  } while (0)

/* A null actual text fails the check and prints as (null); the expected text goes straight to
   strcmp and must not be null. */
#define CHECK_TEXT(actual, expected)                                                         \
  do {                                                                                       \
    const char* c_test_a = (actual);                                                         \
    const char* c_test_e = (expected);                                                       \
    if (c_test_a == NULL || strcmp(c_test_a, c_test_e) != 0) {                               \
      ++c_test_failures;                                                                     \
      fprintf(stderr, "%s:%d: %s is \"%s\", expected \"%s\"\n", __FILE__, __LINE__, #actual, \
              c_test_a ? c_test_a : "(null)", c_test_e);                                     \
    }                                                                                        \
  } while (0)

/* The whole file at `path` in a new buffer the caller frees, its size in
 * `*size`; null when it cannot be read. */
static inline char* ReadWholeFile(const char* path, long* size) {
  FILE* file = fopen(path, "rb");
  char* bytes;
  /* `*size` is left untouched here, so a caller that checks it sets it beforehand. */
  if (!file) return NULL;
  fseek(file, 0, SEEK_END);
  *size = ftell(file);
  fseek(file, 0, SEEK_SET);
  /* The extra byte keeps the request above zero for an empty file, where malloc(0) could return
     null and look like a failed read. It is not set, so the buffer is no terminated string. */
  bytes = (char*)malloc((size_t)*size + 1);
  if (bytes && fread(bytes, 1, (size_t)*size, file) != (size_t)*size) {
    free(bytes);
    bytes = NULL;
  }
  fclose(file);
  return bytes;
}

#endif /* SBREP_C_TEST_H */
