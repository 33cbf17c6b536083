// What every test of the Windows test host needs: sbrep.dll loaded by name as
// the suite's host application loads it, a driver that answers the module's
// dialogs from a second thread, the registry values the module reads, scratch
// folders and files, and the code page 936 texts that cross the exports.
//
// The host never links to the module: it sees only what GetProcAddress finds.
#pragma once

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "test_files.h"

namespace host {

// ---- The module and its exports ------------------------------------------------

using SetSBRepDataFn = int(__stdcall*)(const char* source_path, int export_kind,
                                       char* message_buffer);
using GetLastExportErrorFn = const char*(__stdcall*)();

struct Module {
  HMODULE handle = nullptr;
  SetSBRepDataFn set_sbrep_data = nullptr;
  GetLastExportErrorFn get_last_export_error = nullptr;
  void** sys_arg = nullptr;   // address of the exported pointer _SysArg
  void** tax_card = nullptr;  // address of the exported pointer _TaxCard
  // The two exported pointers as they were right after the first load, before
  // any test called into the module.
  void* sys_arg_at_load = nullptr;
  void* tax_card_at_load = nullptr;
};

// sbrep.dll, loaded once per process with LoadLibraryW(L"sbrep.dll") (the
// application folder comes first in the search) and kept loaded, as the host
// keeps it. Fails the calling test (fatal) when the library or an export is
// missing; the returned reference is then not to be used.
const Module& Sbrep();

// The last export error as wide text (converted from code page 936).
std::wstring LastExportError();

// ---- Dialog driver ---------------------------------------------------------------

enum class DialogKind { kFolder, kMessage, kOther };

struct SeenDialog {
  DialogKind kind = DialogKind::kOther;
  std::wstring caption;  // window text of the dialog
  std::wstring text;     // message box: the static control 0xFFFF; folder: its instruction
};

// Watches, from a thread of its own, for dialogs (window class "#32770") of this
// process and answers each one once:
//  - a folder-browse dialog (it holds a tree view): with a folder given, sends
//    BFFM_SETSELECTIONW (TRUE, folder) and posts IDOK; otherwise posts IDCANCEL;
//  - a message box (static control 0xFFFF): reads its text and caption, posts IDOK;
//  - anything else: posts IDCANCEL.
// A dialog still open some seconds after its answer is cancelled and then closed,
// so that a test never waits for ever on a modal window. Destruction stops the
// thread; call Stop() before asserting on Seen().
class DialogDriver {
 public:
  // `folder`: the answer to every folder dialog; nullopt cancels them.
  explicit DialogDriver(std::optional<std::wstring> folder = std::nullopt);
  ~DialogDriver();
  DialogDriver(const DialogDriver&) = delete;
  DialogDriver& operator=(const DialogDriver&) = delete;

  void Stop();
  std::vector<SeenDialog> Seen() const;
  int FolderDialogs() const;
  int MessageBoxes() const;
  // How many BFFM_SETSELECTIONW the last folder dialog needed until it showed
  // the folder; -1 when it never did (0: no folder was chosen).
  int SelectAttempts() const { return select_attempts_; }

 private:
  void Run();
  void Answer(HWND dialog);
  void SelectFolder(HWND dialog, const std::wstring& folder);

  std::optional<std::wstring> folder_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<SeenDialog> seen_;
  std::atomic<int> select_attempts_{0};
  std::thread thread_;
};

// ---- Registry (HKEY_LOCAL_MACHINE) ----------------------------------------------

// Writes value `name` of `key` (created as needed) with RegSetValueExW; failures
// are test failures.
void SetRegistryString(const std::wstring& key, const std::wstring& name,
                       const std::wstring& value);
void SetRegistryDword(const std::wstring& key, const std::wstring& name, DWORD value);
// Removes `key` with all its sub-keys and values; a missing key is no failure.
void DeleteRegistryKey(const std::wstring& key);
void DeleteRegistryValue(const std::wstring& key, const std::wstring& name);
// The value as it is stored; nullopt when the key or the value is missing or of
// another type.
std::optional<std::wstring> ReadRegistryString(const std::wstring& key, const std::wstring& name);
std::optional<DWORD> ReadRegistryDword(const std::wstring& key, const std::wstring& name);

// ---- Files -------------------------------------------------------------------------

// A fresh folder below the Windows temp folder, removed with its contents on
// destruction, read-only files too (sbrep::testing::TempDir).
class TempFolder {
 public:
  const std::filesystem::path& path() const { return folder_.path(); }
  // path() / name, as a wide Windows path.
  std::wstring operator/(const std::wstring& name) const;

 private:
  sbrep::testing::TempDir folder_{"sbrep-host-"};
};

// Removes everything inside `folder`, keeping the folder itself.
void ClearFolder(const std::filesystem::path& folder);

// The bytes of a file; nullopt when it cannot be opened.
std::optional<std::string> ReadFileBytes(const std::wstring& path);
void WriteFileBytes(const std::wstring& path, std::string_view bytes);
bool FileExists(const std::wstring& path);
// The names of the entries of a folder, sorted.
std::vector<std::wstring> ListFolder(const std::filesystem::path& folder);

// Every file below `folder`, as paths relative to it with backslashes, sorted;
// folders are listed too, with a trailing backslash.
std::vector<std::wstring> ListTree(const std::filesystem::path& folder);

// A zero-terminated narrow text alone on a guarded page: the first read of it
// is noticed (and then let through), which shows whether a call looked at a
// pointer argument at all. One at a time.
class GuardedText {
 public:
  explicit GuardedText(std::string_view text);
  ~GuardedText();
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  const char* get() const { return text_; }
  bool Touched() const;

 private:
  char* text_ = nullptr;
  void* handler_ = nullptr;
};

// An environment variable of the test run; empty when unset.
std::wstring Environment(const wchar_t* name);

// ---- Text ----------------------------------------------------------------------------

// Code page 936 (the host's ANSI code page) and UTF-8 conversions of wide text.
std::string ToCp936(std::wstring_view text);
std::wstring FromCp936(std::string_view bytes);
std::string ToUtf8(std::wstring_view text);
std::wstring FromUtf8(std::string_view bytes);

}  // namespace host
