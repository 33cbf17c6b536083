// The settings exports: registry values of the suite's products and the saved
// positions of their forms.
//
// Conventions of every function here:
// 1. C++ functions with the plain C calling convention, exported under the
//    names the compiler gives their signatures; modules of the suite find them
//    by those names.
// 2. Every key lies below HKEY_LOCAL_MACHINE (natively: the settings store, see
//    platform::RegistryStorePath). The last argument, `Product`, selects the
//    product key: empty for the product the host runs (the key it publishes,
//    else "SOFTWARE\Orvantis\Quillmark\"); ending with a backslash, a complete
//    key path below the hive; anything else, the product of that name below
//    "SOFTWARE\Orvantis\". `SubKey` is appended to it unchanged.
// 3. Each call opens its key for reading and writing, creating every missing
//    key along the path (reads too), and closes it before it returns. A key
//    that cannot be opened or created is never an error: the call gives its
//    "no key" result.
// 4. An empty `ValueName` addresses the key's unnamed default value.
// 5. No read error reaches the caller. A failed write (RegistryPutString,
//    RegistryPutInteger, SaveFormPos) throws Sysutils::ERegistryError; a stored
//    form coordinate that is no integer makes LoadFormPos throw
//    Sysutils::EConvertError.
// 6. No state is kept between calls; calls must not overlap with a change of
//    the published product key.
#pragma once

#include "sbrep/classes.h"
#include "sbrep/export.h"
#include "sbrep/forms.h"
#include "sbrep/settings.h"
#include "sbrep/system.h"

// The string value: its text (a plain or expandable string, not expanded,
// up to its first NUL); the empty text when the value is missing (not
// `DefaultValue`); `DefaultValue` when there is no key, the value is of another
// kind or cannot be read.
SBREP_API System::AnsiString RegistryGetString(System::AnsiString SubKey,
                                               System::AnsiString ValueName,
                                               System::AnsiString DefaultValue,
                                               System::AnsiString Product);

// The 32-bit integer value; `DefaultValue` when there is no key, the value is
// missing, of another kind or cannot be read.
SBREP_API int RegistryGetInteger(System::AnsiString SubKey, System::AnsiString ValueName,
                                 int DefaultValue, System::AnsiString Product);

// The product's installation folder (the default value of the sub-key "路径")
// with one trailing backslash removed; empty when none is stored.
SBREP_API System::AnsiString GetSetupDir(System::AnsiString Product);

// The installation folder joined with `FileName` by one backslash (none added
// when `FileName` starts with one; the folder alone when `FileName` is empty).
SBREP_API System::AnsiString GetSetupPath(System::AnsiString FileName, System::AnsiString Product);

// Replaces the contents of the caller's `Names` with the value names of the key
// "SOFTWARE\Orvantis\" + Product + "\" + SubKey (this path only: no published
// key, no default product, no complete path; an empty `Product` gives two
// backslashes in a row, which separate like one). True when the key could be
// opened; false with `Names` emptied otherwise, and false when `Names` is null.
SBREP_API bool RegistryGetValueNames(System::AnsiString SubKey, Classes::TStrings* Names,
                                     System::AnsiString Product);

// Stores `NewValue` as a plain string value, replacing a value of any kind.
// Returns the string stored before (empty when there was none, it was of
// another kind, or there is no key, in which case nothing is written).
SBREP_API System::AnsiString RegistryPutString(System::AnsiString SubKey,
                                               System::AnsiString ValueName,
                                               System::AnsiString NewValue,
                                               System::AnsiString Product);

// Stores `NewValue` as a 32-bit integer value, replacing a value of any kind.
// Returns the integer stored before (0 when there was none, it was of another
// kind, or there is no key, in which case nothing is written).
SBREP_API int RegistryPutInteger(System::AnsiString SubKey, System::AnsiString ValueName,
                                 int NewValue, System::AnsiString Product);

// True when a value was deleted; false when there was none or no key.
SBREP_API bool RegistryDeleteValue(System::AnsiString SubKey, System::AnsiString ValueName,
                                   System::AnsiString Product);

// Restores the position saved for `Form` (the value named after Form->Name in
// the sub-key "窗体位置" of the running product): Left and Top when stored and
// not empty (and then Position = poDesigned), Width and Height only for a
// sizeable border. Returns the comma text of the stored entries not applied
// (the caller's extra item among them), or the empty text. A null form gives
// the empty text and changes nothing.
SBREP_API System::AnsiString LoadFormPos(Forms::TForm* Form);

// Saves the position of `Form` ("Left=", "Top=", "Width=", "Height=" and, when
// not empty, `ExtraText` as one more entry, as comma text). A maximized form,
// or a null one, saves nothing.
SBREP_API void SaveFormPos(Forms::TForm* Form, System::AnsiString ExtraText);

// A host publishes the product key of the product it runs through
// Forms::Application->Tag (sbrep/forms.h), or with SetHostProductKey, declared
// in sbrep/settings.h (included above).
