/* The settings exports for callers in C and in any language that can call a C
 * function: the same registry values and form positions as the C++ exports of
 * sbrep/regutil.h, which they call, in C types; and read-only calls that the
 * C++ exports do not have. Valid C99 and C++.
 *
 * Conventions of every function here:
 *  1. The standard Windows calling convention (SBREP_STDCALL), exported under
 *     the undecorated names below. Nothing is thrown across them, and no
 *     memory allocated by the module reaches the caller.
 *  2. The result is a status: SBREP_OK, or one of the SBREP_ERROR_ values;
 *     SbrepGetLastSettingsError() then says why, as narrow text. Outputs are
 *     written only when the status is SBREP_OK, except that `length` is set
 *     whenever the text was produced (also for SBREP_ERROR_BUFFER). A call
 *     that only reads and met a registry it could not read (natively: the
 *     store busy past its wait, damaged, not a regular file) gives its
 *     documented result (the default) with SBREP_OK, and the reason is then
 *     not empty; a call that writes reports it as SBREP_ERROR_WRITE, and a
 *     read-only call (SbrepRegistryRead...) as SBREP_ERROR_READ.
 *  3. Texts are zero-terminated narrow text in the system's ANSI code page
 *     (code page 936 on the target systems; GB18030 natively). A null text
 *     argument is the empty text. A text argument that is no valid text of
 *     that code page gives SBREP_ERROR_CONVERT before anything is read or
 *     written.
 *  4. A text result goes into the caller's `buffer` of `buffer_size` bytes,
 *     with its terminating zero; `length` (may be null) receives its length
 *     without that zero. A buffer that cannot hold it gives SBREP_ERROR_BUFFER,
 *     the buffer holding the empty text when buffer_size > 0, and nothing
 *     written to the registry (ask with buffer_size 0 for the length first).
 *  5. `sub_key`, `value_name` and `product` have the meaning of SubKey,
 *     ValueName and Product of sbrep/regutil.h: `product` empty for the product
 *     the host runs, ending with a backslash a complete key path below
 *     HKEY_LOCAL_MACHINE, anything else a product below "SOFTWARE\Orvantis\".
 *     A key that cannot be opened or created is no error: the call gives the
 *     "no key" answer of its C++ export with SBREP_OK.
 *  6. Calls must not overlap with a change of the published product key. */
#ifndef SBREP_SETTINGS_H
#define SBREP_SETTINGS_H

#include <stddef.h>

#include "sbrep/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Status results. */
enum {
  SBREP_OK = 0,
  /* A required output pointer is null. */
  SBREP_ERROR_ARGUMENT = 1,
  /* The caller's buffer is too small for the text (see `length`). */
  SBREP_ERROR_BUFFER = 2,
  /* The registry refused a write; nothing of the call's value was written. */
  SBREP_ERROR_WRITE = 3,
  /* A text argument that the narrow code page cannot hold, or a stored value
   * that is not what it must be (a form coordinate that is no integer). */
  SBREP_ERROR_CONVERT = 4,
  /* Anything else the module could not do (e.g. out of memory). */
  SBREP_ERROR_INTERNAL = 5,
  /* Only from the read-only calls below: the registry could not be read
   * (natively: the store busy past its wait, damaged, not a regular file, no
   * store of this version), so nothing is known of the value. 6 and 7 are
   * the export functions' (sbrep/export_statements.h): every status of the
   * module's C calls has a value of its own. */
  SBREP_ERROR_READ = 8
};

/* What a read-only call found (`*kind`). */
enum {
  /* No such value, or no such key. */
  SBREP_VALUE_MISSING = 0,
  /* A string value (plain or expandable, not expanded). */
  SBREP_VALUE_STRING = 1,
  /* A 32-bit integer value. */
  SBREP_VALUE_INTEGER = 2,
  /* A value of any other kind (binary data, ...). */
  SBREP_VALUE_OTHER = 3
};

/* Form border styles and window states that decide how a position is restored
 * (the values of Forms::TFormBorderStyle and Forms::TWindowState). */
enum {
  SBREP_BORDER_NONE = 0,
  SBREP_BORDER_SINGLE = 1,
  SBREP_BORDER_SIZEABLE = 2,
  SBREP_BORDER_DIALOG = 3,
  SBREP_BORDER_TOOL_WINDOW = 4,
  SBREP_BORDER_SIZE_TOOL_WINDOW = 5
};
enum { SBREP_WINDOW_NORMAL = 0, SBREP_WINDOW_MINIMIZED = 1, SBREP_WINDOW_MAXIMIZED = 2 };
/* `position` after a load that restored the left edge: the form keeps its
 * coordinates (poDesigned). */
enum { SBREP_POSITION_DESIGNED = 0 };

/* A form's place, as the position functions read and set it. */
typedef struct SbrepFormPosition {
  int left;
  int top;
  int width;
  int height;
  int position;     /* how the form is placed when shown; see SBREP_POSITION_DESIGNED */
  int border_style; /* SBREP_BORDER_... */
  int window_state; /* SBREP_WINDOW_... */
} SbrepFormPosition;

/* Why the last call of a function here on this thread failed; empty after
 * SBREP_OK. Valid until the next call of a function here on the same thread. */
SBREP_API const char* SBREP_STDCALL SbrepGetLastSettingsError(void);

/* RegistryGetString: the stored string; empty when the value is missing;
 * `default_value` when there is no key, the value is of another kind or the
 * registry cannot be read (convention 2). */
SBREP_API int SBREP_STDCALL SbrepRegistryGetString(const char* sub_key, const char* value_name,
                                                   const char* default_value, const char* product,
                                                   char* buffer, size_t buffer_size,
                                                   size_t* length);

/* RegistryGetInteger: the stored 32-bit integer into `*value`, else
 * `default_value`. */
SBREP_API int SBREP_STDCALL SbrepRegistryGetInteger(const char* sub_key, const char* value_name,
                                                    int default_value, const char* product,
                                                    int* value);

/* GetSetupDir: the installation folder without its trailing backslash. */
SBREP_API int SBREP_STDCALL SbrepGetSetupDir(const char* product, char* buffer, size_t buffer_size,
                                             size_t* length);

/* GetSetupPath: the installation folder joined with `file_name`. */
SBREP_API int SBREP_STDCALL SbrepGetSetupPath(const char* file_name, const char* product,
                                              char* buffer, size_t buffer_size, size_t* length);

/* RegistryGetValueNames: the value names of `sub_key` below the product key of
 * rule 5 (unlike the C++ export, whose key is always "SOFTWARE\Orvantis\" +
 * product + "\" + sub_key), each followed by its zero, `*count` of them (a
 * name may be empty: the default value). `*opened` (may be null) is 1 when the
 * key could be opened or created, else 0 with no names. */
SBREP_API int SBREP_STDCALL SbrepRegistryGetValueNames(const char* sub_key, const char* product,
                                                       char* buffer, size_t buffer_size,
                                                       size_t* length, int* count, int* opened);

/* RegistryPutString: stores `new_value` as a string value. The string stored
 * before goes into `previous` (may be null with previous_size 0 when not
 * wanted); when it does not fit, nothing is written (natively the read and the
 * write are one transaction). A failed write gives SBREP_ERROR_WRITE. */
SBREP_API int SBREP_STDCALL SbrepRegistryPutString(const char* sub_key, const char* value_name,
                                                   const char* new_value, const char* product,
                                                   char* previous, size_t previous_size,
                                                   size_t* length);

/* RegistryPutInteger: stores `new_value` as a 32-bit integer value; the integer
 * stored before into `*previous` (may be null). A failed write gives
 * SBREP_ERROR_WRITE. */
SBREP_API int SBREP_STDCALL SbrepRegistryPutInteger(const char* sub_key, const char* value_name,
                                                    int new_value, const char* product,
                                                    int* previous);

/* RegistryDeleteValue: `*deleted` (may be null) is 1 when a value was deleted,
 * 0 when there was none or no key. */
SBREP_API int SBREP_STDCALL SbrepRegistryDeleteValue(const char* sub_key, const char* value_name,
                                                     const char* product, int* deleted);

/* LoadFormPos: restores the position saved for the form `form_name` into
 * `*form` (Left and Top when stored, then position = SBREP_POSITION_DESIGNED;
 * Width and Height only for a sizeable border); the stored entries not applied
 * go into `extra` as comma text (may be null with extra_size 0). A stored coordinate that is no
 * integer gives SBREP_ERROR_CONVERT and leaves `*form` as it was. */
SBREP_API int SBREP_STDCALL SbrepLoadFormPos(const char* form_name, SbrepFormPosition* form,
                                             char* extra, size_t extra_size, size_t* length);

/* SaveFormPos: saves the position of `*form` under `form_name`, with
 * `extra_text` as one more entry when not empty. A maximized form saves
 * nothing. A failed write gives SBREP_ERROR_WRITE. */
SBREP_API int SBREP_STDCALL SbrepSaveFormPos(const char* form_name, const SbrepFormPosition* form,
                                             const char* extra_text);

/* The read-only calls: each opens the key of rule 5 for reading only and
 * creates nothing, no key and natively no settings store (a store file that
 * does not exist reads as holding no key), so that a user who may read the
 * machine's settings but not change them can use them. Unlike the calls
 * above they report a registry that cannot be read as SBREP_ERROR_READ, with
 * the reason, instead of answering with a default. `*kind` (SBREP_VALUE_...;
 * may be null) is set whenever the value was read, also with
 * SBREP_ERROR_BUFFER. Since version 1.1 of the library. */

/* The string value: its text into `buffer` (rule 4) when `*kind` is
 * SBREP_VALUE_STRING, the empty text for every other kind. */
SBREP_API int SBREP_STDCALL SbrepRegistryReadString(const char* sub_key, const char* value_name,
                                                    const char* product, char* buffer,
                                                    size_t buffer_size, size_t* length, int* kind);

/* The 32-bit integer value into `*value` (may be null) when `*kind` is
 * SBREP_VALUE_INTEGER; for every other kind `*value` is left as it was. */
SBREP_API int SBREP_STDCALL SbrepRegistryReadInteger(const char* sub_key, const char* value_name,
                                                     const char* product, int* value, int* kind);

/* The value names of the key, packed as SbrepRegistryGetValueNames packs them,
 * `*count` of them; `*found` (may be null) is 1 when the key exists, else 0
 * with no names. */
SBREP_API int SBREP_STDCALL SbrepRegistryReadValueNames(const char* sub_key, const char* product,
                                                        char* buffer, size_t buffer_size,
                                                        size_t* length, int* count, int* found);

/* Publishes `key_path` (ANSI code page, relative to HKEY_LOCAL_MACHINE; a
 * trailing backslash is dropped) as the product key of the running product,
 * through the module's Forms::Application->Tag (sbrep/forms.h): for a host
 * that does not share the module's class library, e.g. a Windows host built
 * with another runtime. Null or empty withdraws it. The one declaration: the
 * C++ header sbrep/regutil.h includes this one. */
SBREP_API void SBREP_STDCALL SetHostProductKey(const char* key_path);

#ifdef __cplusplus
}  // extern "C"
#endif

#endif /* SBREP_SETTINGS_H */
