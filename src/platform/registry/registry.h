// TRegistry: the host platform's registry class, on the local-machine hive.
//
// Windows: advapi32 on HKEY_LOCAL_MACHINE. Natively: a store of our own in one
// SQLite file with the registry's semantics (key and value names compared without
// regard to letter case, the empty value name as the key's default value, typed
// values, every write atomic and durable, several processes at once).
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sbrep/classes.h"
#include "sbrep/system.h"
#include "sbrep/sysutils.h"

namespace platform {

using System::AnsiString;

enum class RegDataType { kNone, kString, kExpandString, kInteger, kBinary, kOther };

// The registry itself could not be read, so that nothing can be said about any
// value: natively the store file busy past the wait (RegistryBusyTimeoutMs),
// locked, damaged, not a regular file, not a store of this version, replaced
// while in use, or not readable by the user; on Windows a key that exists but
// cannot be opened for reading. Unlike a missing key or value, or a value of
// another kind, it is no answer about the settings.
class ERegistryUnreadable : public Sysutils::ERegistryError {
  using ERegistryError::ERegistryError;
};

// The calls that never throw (OpenKey, OpenKeyReadOnly, GetDataType,
// ValueExists, DeleteValue, GetValueNames) note such a failure here instead,
// and the reads note it as they throw it, per thread: the reason of the last one since
// ClearRegistryFailure, empty when there was none. A caller that must tell "absent" from
// "unreadable" clears it before and looks after.
void ClearRegistryFailure();
const AnsiString& RegistryFailure();
// The same failure with its code and arguments (failure_codes.h), where it
// had them; its Message() is RegistryFailure().
const Sysutils::Exception& RegistryFailureDetail();
// Notes `reason`, or `failure` with its code and arguments (for the backends).
void NoteRegistryFailure(const AnsiString& reason);
void NoteRegistryFailure(const Sysutils::Exception& failure);
// ERegistryUnreadable of the failure noted last, its code and arguments kept.
ERegistryUnreadable NotedRegistryFailure();

class TRegistry {
 public:
  TRegistry();
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // Opens `key` (a path below the hive, levels separated by backslashes) for
  // reading and writing; with `can_create`, missing keys along the path are
  // created. Closes a key opened before. False when the key cannot be opened or
  // created (no rights, an invalid path, a store that cannot be opened); never
  // throws. Path rules, the same in every backend: one leading backslash is
  // ignored (it names the hive, as in the platform's class); a run of
  // backslashes inside or at the end separates like one; a path that still
  // starts with a backslash after the first one, or has a level longer than
  // 255 characters, is invalid. The empty path is the hive itself.
  bool OpenKey(const AnsiString& key, bool can_create);
  // Opens an existing `key` for reading only, so that a user who may read the
  // machine's settings but not change them can use them; writes then fail.
  bool OpenKeyReadOnly(const AnsiString& key);
  void CloseKey();
  bool HasCurrentKey() const;

  // The kind of value `name` of the open key; kNone when there is no such value
  // (or no key is open, or the store cannot be read).
  RegDataType GetDataType(const AnsiString& name) const;
  bool ValueExists(const AnsiString& name) const;

  // A string value (plain or expandable, not expanded, ending at its first NUL).
  // Missing value: the empty text. Throws Sysutils::ERegistryError for a value of
  // another kind, ERegistryUnreadable when the registry cannot be read.
  AnsiString ReadString(const AnsiString& name) const;
  // The same value as the UTF-16 it is stored as, every character kept (narrow
  // text on Windows holds only what the ANSI code page has); the same failures.
  std::u16string ReadWideString(const AnsiString& name) const;
  // A 32-bit integer value. Throws Sysutils::ERegistryError for a missing value
  // or a value of another kind, ERegistryUnreadable when the registry cannot be
  // read.
  int ReadInteger(const AnsiString& name) const;

  // One value as ReadValues gives it: its kind (kNone when there is no such
  // value), the text of a string value as ReadWideString reads it, and the
  // number of a value that ReadInteger reads.
  struct Value {
    RegDataType kind = RegDataType::kNone;
    std::u16string text;
    std::optional<int> integer;
  };
  // The values `names` of the open key, in that order, read together: natively
  // in one transaction of the store, so that they come from one state of it and
  // cost one read of the file. Never throws for a missing value or one of
  // another kind; throws Sysutils::ERegistryError when no key is open,
  // ERegistryUnreadable when the registry cannot be read.
  std::vector<Value> ReadValues(const std::vector<AnsiString>& names) const;

  // Write a plain string / a 32-bit integer, replacing a value of any kind.
  // Throw Sysutils::ERegistryError when the write fails (also for a value name
  // longer than 16383 characters, the Windows registry's limit).
  void WriteString(const AnsiString& name, const AnsiString& value);
  void WriteInteger(const AnsiString& name, int value);
  // An expandable string (REG_EXPAND_SZ) / raw bytes (REG_BINARY), as the
  // platform's class writes them; the exports never write these kinds.
  void WriteExpandString(const AnsiString& name, const AnsiString& value);
  void WriteBinaryData(const AnsiString& name, const void* data, std::size_t size);

  // Reads the string value `name` as ReadString does, except that a value of
  // another kind reads as the empty text, and writes `value` as a plain string
  // in its place only when `accept` (given what was read) says so. Returns what
  // was read. Natively the read and the write are one transaction, so that no
  // other process's write comes between them; the Windows registry has no
  // transactions, and there a write of another process may come between. Throws
  // as ReadString and WriteString do; `accept` may throw, and nothing is then
  // written.
  AnsiString ExchangeString(const AnsiString& name, const AnsiString& value,
                            const std::function<bool(const AnsiString& previous)>& accept);
  // The same for a 32-bit integer: returns the integer that stood there, 0 for
  // a missing value or one of another kind, and always writes.
  int ExchangeInteger(const AnsiString& name, int value);

  // True when a value was deleted; false when there was none or it failed.
  bool DeleteValue(const AnsiString& name);
  // Replaces the contents of `names` with the open key's value names, in the
  // order the store lists them (the default value, when set, as the empty
  // name). Never throws: when the names cannot be listed, `names` is empty.
  void GetValueNames(Classes::TStrings& names) const;

  struct Impl;  // defined by the backend

 private:
  std::unique_ptr<Impl> impl_;
};

// Natively: the store file that TRegistry opens. Chosen in this order: the path
// set here (the tool's --registry), the environment variable SBREP_REGISTRY, a
// file under $XDG_CONFIG_HOME (else ~/.config). The file is opened by the first
// OpenKey and created (with its folder, for the default file) only by one that
// has to create a key. One connection serves every TRegistry of the process
// (from any thread); it is opened read-only, so that reading writes nothing,
// and reopened for writing by the first write. A file that is not a store of
// this version is never written to. On Windows it has no effect.
void SetRegistryStorePath(const AnsiString& path);
AnsiString RegistryStorePath();

// Natively: how long a use of the store waits for another process's write to
// end before it fails with ERegistryUnreadable: $SBREP_REGISTRY_BUSY_MS when
// set to a number of milliseconds (0 to 60000), else 10000. Read when the
// store is opened.
int RegistryBusyTimeoutMs();

}  // namespace platform
