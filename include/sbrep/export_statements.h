/* The monthly statements export for programs that run without a person: a
 * daemon, a desktop program with its own folder choice, a test host, a script
 * through a foreign-function interface. The same run, checks and save as
 * SetSBRepData of sbrep/sbrep.h, with the output folder given instead of asked.
 * Valid C99 and C++.
 *
 * Conventions of the functions here:
 *  1. The standard Windows calling convention (SBREP_STDCALL), exported under
 *     the undecorated names below. Nothing is thrown across them; no memory
 *     allocated by the module reaches the caller.
 *  2. They show nothing and ask nothing: no dialog, no message box, no
 *     terminal, nothing printed.
 *  3. Texts are zero-terminated. Natively they are UTF-8. On Windows the
 *     narrow functions take and give text in the system's ANSI code page
 *     (code page 936 on the target systems); the ...W functions take and give
 *     UTF-16, for paths outside that code page (the run holds the values as
 *     narrow text, so a value the code page cannot hold is refused). A text
 *     argument that is not valid in its encoding is refused
 *     (SBREP_ERROR_ARGUMENT), never turned into replacement characters.
 *  4. The written file's path goes into the caller's `path` of `path_size`
 *     characters (bytes, or UTF-16 units for the W function), with its
 *     terminating zero; `path_length` (may be null) receives its length
 *     without that zero. A buffer that cannot hold it gives
 *     SBREP_ERROR_BUFFER with the needed length, the buffer holding the empty
 *     text when path_size > 0, and no file written: ask again with a larger
 *     buffer. `path` may be null with path_size 0 when the path is not wanted.
 *  5. SbrepGetLastExportReason() says why the last call on this thread did
 *     not give SBREP_OK; empty after SBREP_OK.
 *  6. Calls may come from any thread. Runs never overlap: the module runs one
 *     statements export at a time (these functions and SetSBRepData alike),
 *     and a call waits while another runs. Every run replaces _SysArg and
 *     _TaxCard of sbrep/sbrep.h. A thread that has called in keeps a library
 *     loaded with dlopen mapped until the thread ends (its reason is
 *     released then). */
#ifndef SBREP_EXPORT_STATEMENTS_H
#define SBREP_EXPORT_STATEMENTS_H

#include <stddef.h>

#include "sbrep/export.h"
#include "sbrep/settings.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status results besides those of sbrep/settings.h (SBREP_OK,
 * SBREP_ERROR_ARGUMENT, SBREP_ERROR_BUFFER, SBREP_ERROR_INTERNAL). */
enum {
  /* The export failed: the source is missing or faulty, a setting is missing
   * or unusable, or the file could not be saved. Nothing was written. */
  SBREP_ERROR_EXPORT = 6
};

/* Values that take the place of the suite's settings for one export. A null
 * text or a zero period reads the setting as SetSBRepData does. */
typedef struct SbrepExportSettings {
  const char* taxpayer_name;  /* 纳税人名称 of 税卡 */
  const char* taxpayer_code;  /* 纳税人识别号 of 税卡: goes into the file name */
  const char* namespace_base; /* 命名空间 of 数据接口 */
  int period_year; /* 所属年度 of 系统参数, 1 to 9999; 0 with period_month 0: the settings */
  int period_month; /* 所属月份, 1 to 12 */
} SbrepExportSettings;

/* Exports the filing-data file `source_path` into the existing folder
 * `output_folder` as YDCWBB_<code>_<year><month>.XML, replacing a file of that
 * name. `settings` may be null: every value from the settings.
 * SBREP_OK: the file is written and its full path is in `path`.
 * SBREP_ERROR_ARGUMENT: a null source or folder, an empty folder, a text that
 * is not valid in its encoding, a period out of range or given by half.
 * SBREP_ERROR_BUFFER: `path` cannot hold the path (convention 4).
 * SBREP_ERROR_EXPORT: the run failed (the reason says why).
 * SBREP_ERROR_INTERNAL: anything else (e.g. out of memory).
 * Nothing is written unless the result is SBREP_OK. */
SBREP_API int SBREP_STDCALL SbrepExportStatements(const char* source_path,
                                                  const char* output_folder,
                                                  const SbrepExportSettings* settings, char* path,
                                                  size_t path_size, size_t* path_length);

/* Why the last call of SbrepExportStatements (or SbrepExportStatementsW) on
 * this thread failed, in the narrow text of convention 3; empty after SBREP_OK.
 * Valid until the next such call on the same thread. */
SBREP_API const char* SBREP_STDCALL SbrepGetLastExportReason(void);

/* Flags of SbrepExportStatementsWith; 0 is the run of SbrepExportStatements. */
enum {
  /* Everything up to the save (the source read and checked, the settings
   * read, the path composed), then nothing written: SBREP_OK with the path
   * the file would have. */
  SBREP_EXPORT_DRY_RUN = 1,
  /* A file already at the composed path is kept: SBREP_ERROR_EXISTS. */
  SBREP_EXPORT_NO_CLOBBER = 2
};

/* The result of SBREP_EXPORT_NO_CLOBBER when the file is there: nothing was
 * written, and `path` holds that file's path as after SBREP_OK (when it fits). */
enum { SBREP_ERROR_EXISTS = 7 };

/* SbrepExportStatements with `flags` (SBREP_EXPORT_...; an unknown bit is
 * SBREP_ERROR_ARGUMENT). */
SBREP_API int SBREP_STDCALL SbrepExportStatementsWith(const char* source_path,
                                                      const char* output_folder,
                                                      const SbrepExportSettings* settings,
                                                      unsigned int flags, char* path,
                                                      size_t path_size, size_t* path_length);

/* What the last SBREP_ERROR_EXPORT of an export function on this thread was,
 * for a caller that says it in its own words: its code (ASCII, e.g.
 * "missing_element"; "xml_load", "file" or "other" for a failure that has no
 * code of its own; empty after any other result) into `code`, and its
 * arguments (element names, paths, numbers, as the reason shows them, in the
 * text of convention 3), each followed by its zero, into `arguments`, `*count`
 * (may be null) of them. Each buffer as in convention 4, with its own length
 * (`code_length`, `arguments_length`, may be null); SBREP_ERROR_BUFFER when
 * either cannot hold its text (the lengths are set, both buffers hold the
 * empty text when their size is > 0), SBREP_ERROR_ARGUMENT for a null buffer
 * with a size. Leaves SbrepGetLastExportReason as it was. */
SBREP_API int SBREP_STDCALL SbrepGetLastExportFailure(char* code, size_t code_size,
                                                      size_t* code_length, char* arguments,
                                                      size_t arguments_size,
                                                      size_t* arguments_length, int* count);

#if defined(_WIN32)
/* SbrepExportSettings in UTF-16. */
typedef struct SbrepExportSettingsW {
  const wchar_t* taxpayer_name;
  const wchar_t* taxpayer_code;
  const wchar_t* namespace_base;
  int period_year;
  int period_month;
} SbrepExportSettingsW;

/* SbrepExportStatements with UTF-16 texts: paths that code page 936 cannot
 * hold are taken and given back as they are. */
SBREP_API int SBREP_STDCALL SbrepExportStatementsW(const wchar_t* source_path,
                                                   const wchar_t* output_folder,
                                                   const SbrepExportSettingsW* settings,
                                                   wchar_t* path, size_t path_size,
                                                   size_t* path_length);

/* SbrepGetLastExportReason in UTF-16. */
SBREP_API const wchar_t* SBREP_STDCALL SbrepGetLastExportReasonW(void);
#endif

#ifdef __cplusplus
}  // extern "C"
#endif

#endif /* SBREP_EXPORT_STATEMENTS_H */
