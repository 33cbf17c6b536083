/*
 * Gives tests of sbrep.dll their surroundings: the loaded module with its exports, a thread that
 * answers modal dialogs, registry and file helpers, a text buffer that notices being read, and
 * code page conversion. A modal call blocks its own thread, so a DialogDriver is constructed
 * before the call; its thread polls for dialogs, records each under a mutex, posts an answer, and
 * ends in Stop(). Module loading and GuardedText report failure by exception, the registry and
 * file writers by test failure, and the readers by nullopt. GuardedText shares one page pointer
 * with a process-wide exception handler.
 */
#include "host_support.h"

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

namespace host {
namespace {

using namespace std::chrono_literals;

constexpr UINT kCodePage936 = 936;
// A message box's text is the static control with this id (Windows and Wine).
constexpr int kMessageTextId = 0xFFFF;
// How long an answered dialog may stay open before it is cancelled, and then
// before it is closed; generous because a loaded 2-core machine is slow.
constexpr auto kAnswerGrace = 10s;
// Also bounds how long Stop() waits for an idle driver thread. SelectFolder pauses for five of
// these, 100 ms, between attempts.
constexpr auto kPollInterval = 20ms;
// At 100 ms a pause, 20 attempts spend about 2 s waiting, on top of what the messages themselves
// take.
constexpr int kSelectAttempts = 20;

// ErrorText("VirtualAlloc", 8) gives "VirtualAlloc failed, error 8".
std::string ErrorText(const char* what, DWORD error) {
  return std::string(what) + " failed, error " + std::to_string(error);
}

// ---- Module -----------------------------------------------------------------------

template <typename T>
T Export(HMODULE module, const char* name) {
  // GetProcAddress finds exported variables as well as functions, which LoadModule relies on for
  // _SysArg and _TaxCard.
  FARPROC address = GetProcAddress(module, name);
  if (address == nullptr) {
    throw std::runtime_error(std::string("sbrep.dll exports no ") + name + " (" +
                             ErrorText("GetProcAddress", GetLastError()) + ")");
  }
  // Through void(*)(), the one function type GCC lets stand for any other.
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(address));
}

Module LoadModule() {
  Module module;
  module.handle = LoadLibraryW(L"sbrep.dll");
  if (module.handle == nullptr) {
    throw std::runtime_error(ErrorText("LoadLibraryW(L\"sbrep.dll\")", GetLastError()));
  }
  module.set_sbrep_data = Export<SetSBRepDataFn>(module.handle, "SetSBRepData");
  module.get_last_export_error = Export<GetLastExportErrorFn>(module.handle, "GetLastExportError");
  // These two exports are variables, so the address found is that of a pointer. The function type
  // only carries it through Export's cast; the outer cast turns it into void**.
  module.sys_arg = reinterpret_cast<void**>(Export<void (*)()>(module.handle, "_SysArg"));
  module.tax_card = reinterpret_cast<void**>(Export<void (*)()>(module.handle, "_TaxCard"));
  // Snapshots of the two pointers, taken before a test can call an export. sys_arg and tax_card
  // themselves stay live: dereferencing them later reads the current value.
  module.sys_arg_at_load = *module.sys_arg;
  module.tax_card_at_load = *module.tax_card;
  return module;
}

// ---- Windows ------------------------------------------------------------------------

std::wstring ClassName(HWND window) {
  // A longer class name comes back cut to 63 characters, which cannot equal one of the short names
  // compared with here.
  wchar_t name[64] = {};
  int length = GetClassNameW(window, name, static_cast<int>(std::size(name)));
  return std::wstring(name, length > 0 ? length : 0);
}

// For a window of this process, both calls send messages to the thread that owns it, so they wait
// until that thread handles messages. A null window gives an empty text.
std::wstring WindowText(HWND window) {
  if (window == nullptr) return {};
  // One more character than the length, for the NUL that GetWindowTextW writes. The reported
  // length may exceed the real one, so the text is then cut to the count actually copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  int length = GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
  text.resize(length > 0 ? length : 0);
  return text;
}

// Travels through the LPARAM of EnumChildWindows; found stays null when no child matches.
struct ChildSearch {
  const wchar_t* class_name;
  HWND found = nullptr;
};

// Returning FALSE ends the enumeration, so the first match wins.
BOOL CALLBACK FindChildOfClass(HWND child, LPARAM param) {
  auto* search = reinterpret_cast<ChildSearch*>(param);
  if (ClassName(child) == search->class_name) {
    search->found = child;
    return FALSE;
  }
  return TRUE;
}

// EnumChildWindows descends into nested children too.
HWND ChildOfClass(HWND parent, const wchar_t* class_name) {
  ChildSearch search{class_name};
  EnumChildWindows(parent, FindChildOfClass, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Passes over static controls without text, such as one that shows an icon, and stops at the first
// with some. The result stays empty if there is none.
BOOL CALLBACK FirstStaticText(HWND child, LPARAM param) {
  auto* text = reinterpret_cast<std::wstring*>(param);
  if (_wcsicmp(ClassName(child).c_str(), L"Static") == 0) {
    *text = WindowText(child);
    if (!text->empty()) return FALSE;
  }
  return TRUE;
}

// Keeps visible top-level windows of the system dialog class, #32770, and only of this process:
// dialogs of other programs must not be answered, and later messages carry pointers valid only in
// this process.
BOOL CALLBACK CollectDialogs(HWND window, LPARAM param) {
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process == GetCurrentProcessId() && IsWindowVisible(window) &&
      ClassName(window) == L"#32770") {
    reinterpret_cast<std::vector<HWND>*>(param)->push_back(window);
  }
  return TRUE;
}

// Imitates a button click: the id in the low word, BN_CLICKED in the high word, the button's
// handle in lParam. It is posted, not sent, so the driver thread does not wait while the dialog
// acts on it.
void PostCommand(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// ---- Registry ---------------------------------------------------------------------

struct KeyCloser {
  // unique_ptr calls this for non-null keys only, so a null UniqueKey can stand for "not opened".
  void operator()(HKEY key) const { RegCloseKey(key); }
};
using UniqueKey = std::unique_ptr<std::remove_pointer_t<HKEY>, KeyCloser>;

// Opens the key or creates it with its missing parents. A failure is recorded here as a test
// failure, so callers just return on null.
UniqueKey CreateKey(const std::wstring& key) {
  HKEY handle = nullptr;
  LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                   nullptr, &handle, nullptr);
  if (status != ERROR_SUCCESS) {
    ADD_FAILURE() << "RegCreateKeyExW(HKLM\\" << ToUtf8(key) << ") failed: " << status;
    return nullptr;
  }
  return UniqueKey(handle);
}

// Unlike CreateKey, records no failure: a missing key is an ordinary answer for the readers.
UniqueKey OpenKey(const std::wstring& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
    return nullptr;
  }
  return UniqueKey(handle);
}

// ---- Files --------------------------------------------------------------------------

struct HandleCloser {
  void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using UniqueHandle = std::unique_ptr<void, HandleCloser>;

// Sharing is for reading only, so opening fails while another handle has the file open for
// writing.
UniqueHandle OpenFile(const std::wstring& path, DWORD access, DWORD disposition) {
  HANDLE handle = CreateFileW(path.c_str(), access, FILE_SHARE_READ, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  // CreateFileW reports failure as INVALID_HANDLE_VALUE, not null. Turning it into null lets
  // callers test the pointer and keeps HandleCloser off an invalid handle.
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  return UniqueHandle(handle);
}

}  // namespace

// ---- Module -----------------------------------------------------------------------

const Module& Sbrep() {
  // Loaded on first use and never unloaded; a failed load is retried by the
  // next test so that each one reports it.
  static std::optional<Module> module;
  if (!module) module = LoadModule();
  return *module;
}

// A null pointer becomes "(null)", so a test can tell it from an empty message.
std::wstring LastExportError() {
  const char* text = Sbrep().get_last_export_error();
  return text == nullptr ? std::wstring(L"(null)") : FromCp936(text);
}

// ---- Dialog driver ---------------------------------------------------------------

DialogDriver::DialogDriver(std::optional<std::wstring> folder) : folder_(std::move(folder)) {
  // Started in the body, when the other members are already constructed, because Run() uses them
  // at once.
  thread_ = std::thread([this] { Run(); });
}

// Covers a test that leaves early, for example at a failed ASSERT: destroying a thread still
// joinable would end the process.
DialogDriver::~DialogDriver() { Stop(); }

// May be called again: after the first join the thread is no longer joinable. It waits for the
// current pass to finish, which can include a slow folder selection. Dialogs opened afterwards get
// no answer.
void DialogDriver::Stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

// Returns a copy, since the driver thread may append to seen_ as soon as the lock is released.
std::vector<SeenDialog> DialogDriver::Seen() const {
  std::lock_guard lock(mutex_);
  return seen_;
}

int DialogDriver::FolderDialogs() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [](const SeenDialog& d) {
    return d.kind == DialogKind::kFolder;
  }));
}

int DialogDriver::MessageBoxes() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(seen_.begin(), seen_.end(), [](const SeenDialog& d) {
    return d.kind == DialogKind::kMessage;
  }));
}

// Each pass lists the open dialogs, answers the new ones once, and nudges those that outlast the
// grace period.
void DialogDriver::Run() {
  // nudges chooses the next step for a dialog that stays open: even cancels, odd closes. One that
  // ignores everything gets a cancel after about 10 s, WM_CLOSE after about 20 s, then a cancel
  // again.
  struct Answered {
    HWND window;
    std::chrono::steady_clock::time_point at;
    int nudges;
  };
  std::vector<Answered> answered;
  while (!stop_) {
    std::vector<HWND> dialogs;
    EnumWindows(CollectDialogs, reinterpret_cast<LPARAM>(&dialogs));
    // Must come before the lookup: Windows can reuse a window handle, and a new dialog with an old
    // handle would otherwise count as answered.
    std::erase_if(answered, [](const Answered& a) { return !IsWindow(a.window); });
    for (HWND dialog : dialogs) {
      auto it = std::find_if(answered.begin(), answered.end(),
                             [dialog](const Answered& a) { return a.window == dialog; });
      if (it == answered.end()) {
        Answer(dialog);
        // The time is taken after Answer() returns, so a slow folder selection does not use up the
        // grace period.
        answered.push_back({dialog, std::chrono::steady_clock::now(), 0});
      } else if (std::chrono::steady_clock::now() - it->at > kAnswerGrace) {
        // Still open: cancel it, then close it, so that the modal call returns.
        if (it->nudges++ % 2 == 0) {
          PostCommand(dialog, IDCANCEL);
        } else {
          PostMessageW(dialog, WM_CLOSE, 0, 0);
        }
        // Restarts the grace period, giving the dialog time to react before the next nudge.
        it->at = std::chrono::steady_clock::now();
      }
    }
    std::this_thread::sleep_for(kPollInterval);
  }
}

namespace {

// The tree item that holds the selection is the folder's (its text is the
// folder's name; for a drive's root any item below the top one).
bool SelectionShows(HWND tree, const std::wstring& folder) {
  auto caret = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  // The top item is what the tree shows when the request was ignored, so it does not count as a
  // selection.
  if (caret == nullptr || caret == root) return false;
  // "C:\work\out" gives "out". "Z:\" gives an empty name, as does any path ending in a backslash,
  // and then the item's text is not checked.
  std::wstring leaf = std::filesystem::path(folder).filename().wstring();
  if (leaf.empty()) return true;
  wchar_t text[MAX_PATH] = {};
  TVITEMW item{};
  item.mask = TVIF_TEXT;
  item.hItem = caret;
  item.pszText = text;
  item.cchTextMax = static_cast<int>(std::size(text));
  // The item holds a pointer to text, which the tree can fill because it belongs to this process.
  // If the call fails, text stays empty and cannot match.
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return _wcsicmp(text, leaf.c_str()) == 0;
}

}  // namespace

// Wine's dialog now and then ignores the first BFFM_SETSELECTIONW (OK then
// returns the desktop), so the selection is checked and asked for again.
void DialogDriver::SelectFolder(HWND dialog, const std::wstring& folder) {
  HWND tree = ChildOfClass(dialog, L"SysTreeView32");
  for (int attempt = 1; attempt <= kSelectAttempts; ++attempt) {
    DWORD_PTR result = 0;
    // Sent rather than posted, so the dialog has handled it before the selection is checked. TRUE
    // says that lParam is a path, not an item id list. The 5 s limit keeps a hung dialog from
    // blocking the driver for good.
    SendMessageTimeoutW(dialog, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()),
                        SMTO_NORMAL, 5000, &result);
    if (SelectionShows(tree, folder)) {
      // 1 means the first request took effect; -1, set below, means none did. Answer() presses OK
      // in either case.
      select_attempts_ = attempt;
      return;
    }
    std::this_thread::sleep_for(kPollInterval * 5);
  }
  select_attempts_ = -1;
}

// Message boxes and folder dialogs share one window class, so the kind is told by the controls
// inside: a tree view marks a folder dialog, the message text control a message box.
void DialogDriver::Answer(HWND dialog) {
  SeenDialog seen;
  seen.caption = WindowText(dialog);
  HWND message_text = GetDlgItem(dialog, kMessageTextId);
  if (ChildOfClass(dialog, L"SysTreeView32") != nullptr) {
    seen.kind = DialogKind::kFolder;
    EnumChildWindows(dialog, FirstStaticText, reinterpret_cast<LPARAM>(&seen.text));
  } else if (message_text != nullptr) {
    seen.kind = DialogKind::kMessage;
    seen.text = WindowText(message_text);
  } else {
    seen.kind = DialogKind::kOther;
    EnumChildWindows(dialog, FirstStaticText, reinterpret_cast<LPARAM>(&seen.text));
  }
  {
    // Recorded before the answer is posted, so a dialog closed by its answer is already in seen_
    // when the modal call returns. The lock ends before SelectFolder, which can take seconds, so
    // that Seen() need not wait for it.
    std::lock_guard lock(mutex_);
    seen_.push_back(seen);
  }
  switch (seen.kind) {
    case DialogKind::kFolder:
      if (folder_) {
        SelectFolder(dialog, *folder_);
        PostCommand(dialog, IDOK);
      } else {
        PostCommand(dialog, IDCANCEL);
      }
      break;
    case DialogKind::kMessage:
      PostCommand(dialog, IDOK);
      break;
    case DialogKind::kOther:
      PostCommand(dialog, IDCANCEL);
      break;
  }
}

// ---- Registry ---------------------------------------------------------------------

void SetRegistryString(const std::wstring& key, const std::wstring& name,
                       const std::wstring& value) {
  UniqueKey handle = CreateKey(key);
  if (!handle) return;
  // The size is in bytes and includes the NUL: L"ab" is stored as 3 * 2 = 6 bytes.
  LSTATUS status = RegSetValueExW(handle.get(), name.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  EXPECT_EQ(status, ERROR_SUCCESS) << "RegSetValueExW " << ToUtf8(name);
}

void SetRegistryDword(const std::wstring& key, const std::wstring& name, DWORD value) {
  UniqueKey handle = CreateKey(key);
  if (!handle) return;
  LSTATUS status = RegSetValueExW(handle.get(), name.c_str(), 0, REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&value), sizeof(value));
  EXPECT_EQ(status, ERROR_SUCCESS) << "RegSetValueExW " << ToUtf8(name);
}

void DeleteRegistryKey(const std::wstring& key) {
  LSTATUS status = RegDeleteTreeW(HKEY_LOCAL_MACHINE, key.c_str());
  if (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) {
    // RegDeleteTreeW empties the key; the key itself goes with RegDeleteKeyW.
    status = RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str());
  }
  // A key that was not there counts as deleted, so cleanup may run whether or not a test created
  // it.
  EXPECT_TRUE(status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND)
      << "deleting HKLM\\" << ToUtf8(key) << ": " << status;
}

void DeleteRegistryValue(const std::wstring& key, const std::wstring& name) {
  HKEY handle = nullptr;
  // Opening instead of creating means that a missing key is not brought into being just to delete
  // a value from it.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_SET_VALUE, &handle) != ERROR_SUCCESS) {
    return;
  }
  UniqueKey owned(handle);
  RegDeleteValueW(handle, name.c_str());
}

std::optional<std::wstring> ReadRegistryString(const std::wstring& key, const std::wstring& name) {
  UniqueKey handle = OpenKey(key);
  if (!handle) return std::nullopt;
  DWORD type = 0;
  DWORD size = 0;
  // With no buffer the call only reports type and size. Other types give nullopt; a REG_EXPAND_SZ
  // value is returned with its variables unexpanded.
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS ||
      (type != REG_SZ && type != REG_EXPAND_SZ)) {
    return std::nullopt;
  }
  // size counts bytes. For "ab" stored with its NUL it is 6: the buffer gets 4 characters, is cut
  // to 3 after the read, and ends as 2 at the NUL.
  std::wstring value(size / sizeof(wchar_t) + 1, L'\0');
  // If the value has grown since the first query, this one fails and the result is nullopt.
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type,
                       reinterpret_cast<BYTE*>(value.data()), &size) != ERROR_SUCCESS) {
    return std::nullopt;
  }
  value.resize(size / sizeof(wchar_t));
  // The stored value ends at its first NUL, as readers see it.
  if (auto end = value.find(L'\0'); end != std::wstring::npos) value.resize(end);
  return value;
}

std::optional<DWORD> ReadRegistryDword(const std::wstring& key, const std::wstring& name) {
  UniqueKey handle = OpenKey(key);
  if (!handle) return std::nullopt;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  // A value longer than 4 bytes fails the query, and one of 4 bytes but another type fails the
  // check after it.
  if (RegQueryValueExW(handle.get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value),
                       &size) != ERROR_SUCCESS ||
      type != REG_DWORD) {
    return std::nullopt;
  }
  return value;
}

// ---- Files --------------------------------------------------------------------------

std::wstring TempFolder::operator/(const std::wstring& name) const {
  return (path() / name).wstring();
}

// Empties the folder but keeps the folder itself. With the error_code overload, a missing folder
// simply yields no entries.
void ClearFolder(const std::filesystem::path& folder) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    sbrep::testing::RemoveTree(entry.path());
  }
}

// An empty file gives an empty string; nullopt means that opening, sizing or reading failed.
std::optional<std::string> ReadFileBytes(const std::wstring& path) {
  UniqueHandle file = OpenFile(path, GENERIC_READ, OPEN_EXISTING);
  if (!file) return std::nullopt;
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(file.get(), &size)) return std::nullopt;
  std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
  DWORD read = 0;
  if (!bytes.empty() &&
      !ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

// Replaces any existing content. A failed ASSERT returns from this helper only, so the calling
// test runs on with the failure recorded.
void WriteFileBytes(const std::wstring& path, std::string_view bytes) {
  UniqueHandle file = OpenFile(path, GENERIC_WRITE, CREATE_ALWAYS);
  ASSERT_TRUE(file) << "CreateFileW " << ToUtf8(path) << ": " << GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(
      WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
      written == bytes.size())
      << "WriteFile " << ToUtf8(path) << ": " << GetLastError();
}

bool FileExists(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  // The invalid value has every bit set, so it is tested on its own. A directory does not count as
  // a file.
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> ListFolder(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    names.push_back(entry.path().filename().wstring());
  }
  // Directory order is unspecified; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::wstring> ListTree(const std::filesystem::path& folder) {
  std::vector<std::wstring> names;
  std::error_code error;
  // increment(error) is used because ++ would throw. An error ends the walk, leaving the names
  // gathered so far.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Names are relative to the folder, and directories end in a backslash: a file b.txt in a
    // subfolder a gives "a\" and "a\b.txt".
    std::wstring name = it->path().lexically_relative(folder).wstring();
    if (it->is_directory()) name += L'\\';
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

namespace {

// The guarded page of the one GuardedText alive; read by the exception handler.
std::atomic<char*> guarded_page{nullptr};

// Sees exceptions raised anywhere in the process, so it resumes only for a guard page hit inside
// the watched page and passes everything else on.
LONG CALLBACK LetGuardedReadThrough(EXCEPTION_POINTERS* exception) {
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  char* page = guarded_page.load();
  if (record.ExceptionCode == STATUS_GUARD_PAGE_VIOLATION && page != nullptr &&
      record.NumberParameters >= 2) {
    // For this exception the second parameter is the address that was accessed.
    auto* address = reinterpret_cast<char*>(record.ExceptionInformation[1]);
    // The system has already lifted the guard; retrying the access succeeds.
    if (address >= page && address < page + 4096) return EXCEPTION_CONTINUE_EXECUTION;
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

GuardedText::GuardedText(std::string_view text) {
  // The page holds 4096 bytes, so at most 4095 characters leave room for the NUL.
  if (text.size() >= 4096) throw std::invalid_argument("GuardedText: text too long");
  auto* page =
      static_cast<char*>(VirtualAlloc(nullptr, 4096, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (page == nullptr) throw std::runtime_error(ErrorText("VirtualAlloc", GetLastError()));
  std::copy(text.begin(), text.end(), page);
  page[text.size()] = '\0';
  DWORD old = 0;
  // The guard goes on after the text is copied, since writing to the page would trip it.
  VirtualProtect(page, 4096, PAGE_READWRITE | PAGE_GUARD, &old);
  guarded_page = page;
  text_ = page;
  // The 1 puts this handler first, ahead of other vectored handlers and of frame-based ones, so
  // none of them treats the guard hit as a crash.
  handler_ = AddVectoredExceptionHandler(1, LetGuardedReadThrough);
}

// The handler goes first and the page last, so the handler cannot compare an address with a page
// already released.
GuardedText::~GuardedText() {
  RemoveVectoredExceptionHandler(handler_);
  guarded_page = nullptr;
  VirtualFree(text_, 0, MEM_RELEASE);
}

// Asks for the page's protection without accessing the page, so checking does not itself count as
// a touch. The first access clears the guard for good, and the answer then stays true.
bool GuardedText::Touched() const {
  MEMORY_BASIC_INFORMATION info{};
  VirtualQuery(text_, &info, sizeof(info));
  return (info.Protect & PAGE_GUARD) == 0;
}

std::wstring Environment(const wchar_t* name) {
  // Without a buffer the size includes the NUL; the second call returns the length without it.
  // "Z:" gives 3, then 2. Unset and empty variables both give an empty string.
  DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  size = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(size);
  return value;
}

// ---- Text ----------------------------------------------------------------------------

namespace {

// Converts in two steps, first asking for the size. Empty text returns early because the API
// rejects a length of 0. Passing the length keeps embedded NULs and adds none at the end.
std::string FromWide(UINT code_page, std::wstring_view text) {
  if (text.empty()) return {};
  int size = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), nullptr,
                                 0, nullptr, nullptr);
  std::string bytes(size > 0 ? size : 0, '\0');
  WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

// The reverse of FromWide, in the same two steps. Without the strict flag, invalid bytes are
// replaced rather than making the call fail.
std::wstring ToWide(UINT code_page, std::string_view bytes) {
  if (bytes.empty()) return {};
  int size =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::wstring text(size > 0 ? size : 0, L'\0');
  MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), text.data(),
                      size);
  return text;
}

}  // namespace

// Names page 936 outright, so the result does not depend on the process's ANSI code page. A
// Chinese character takes two bytes here, so 11 of them give 22.
std::string ToCp936(std::wstring_view text) { return FromWide(kCodePage936, text); }
std::wstring FromCp936(std::string_view bytes) { return ToWide(kCodePage936, bytes); }
std::string ToUtf8(std::wstring_view text) { return FromWide(CP_UTF8, text); }
std::wstring FromUtf8(std::string_view bytes) { return ToWide(CP_UTF8, bytes); }

}  // namespace host
