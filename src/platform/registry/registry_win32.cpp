// TRegistry on Windows: advapi32's wide API on HKEY_LOCAL_MACHINE.
//
// The key path is normalised here exactly as the native store does it (one
// leading backslash names the hive, runs of backslashes separate like one), so
// that both builds open the same key for the same text whatever the system's
// own parser does with such paths.
#include <windows.h>

#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/registry/registry_common.h"
#include "platform/shared/failure_codes.h"
#include "platform/shared/win32_support.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

constexpr REGSAM kAccess = KEY_READ | KEY_WRITE;
// Windows' limit for one level of a key path, checked here because Wine does not.

struct KeyCloser {
  void operator()(HKEY key) const { RegCloseKey(key); }
};

// The system's text for an error code, also without the full stop it ends with.
// Every advapi32 failure becomes one exception: what was tried, what Windows
// said, and the error code as its last argument.
AnsiString RegistryMessage(LONG code) {
  std::string text = SystemMessage(static_cast<unsigned long>(code)).str();
  while (!text.empty() &&
         (text.back() == '\r' || text.back() == '\n' || text.back() == ' ' || text.back() == '.')) {
    text.pop_back();
  }
  return AnsiString(std::move(text));
}

// The path as advapi32 takes it, levels joined by single backslashes; nothing
// when it is invalid.
std::optional<std::wstring> NormalisedPath(const AnsiString& key) {
  const auto levels = KeyPathLevels(key);
  if (!levels) return std::nullopt;
  std::u16string normal;
  for (const std::u16string& level : *levels) {
    if (!normal.empty()) normal += u'\\';
    normal += level;
  }
  return std::wstring(normal.begin(), normal.end());
}

// Keys opened only to read them stay open for the life of the process: each
// export reads the tax card below the product key, and under Wine the open and
// the close are two round trips to its server of the call's eight. A kept
// handle sees every change of the key's values as a new one would. A key
// deleted since (and perhaps made again) answers ERROR_KEY_DELETED to every
// query: it is then forgotten and opened again by its path, which finds what
// a first open would find. A handle is closed when neither the list nor a
// reader holds it. The handles are few (the module reads three keys), and a
// process that reads more keys gets handles of their own for the rest.
//
// The normalised path of each key text opened to read is remembered as well
// (the process's ANSI code page, which the conversion follows, does not
// change), so that reading a key read before neither splits nor converts its
// path: an export opens its keys by the same texts on every call.
using SharedKey = std::shared_ptr<std::remove_pointer_t<HKEY>>;
using SharedPath = std::shared_ptr<const std::wstring>;

class KeptKeys {
 public:
  // The normalised path of `key`; nothing when the path is invalid.
  std::optional<SharedPath> PathOf(const AnsiString& key) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (const auto found = paths_.find(key.view()); found != paths_.end()) return found->second;
    }
    std::optional<SharedPath> path;
    if (auto normal = NormalisedPath(key)) {
      path = std::make_shared<const std::wstring>(std::move(*normal));
    }
    const std::lock_guard<std::mutex> lock(mutex_);
    if (paths_.size() < kMostPaths) paths_.emplace(key.str(), path);
    return path;
  }

  // The key at `path`, opened to read it, and whether it is kept; nothing
  // when it cannot be opened (the code in `rc`).
  SharedKey Open(const SharedPath& path, LONG& rc, bool& kept) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (const auto found = keys_.find(*path); found != keys_.end()) {
        rc = ERROR_SUCCESS;
        kept = true;
        return found->second;
      }
    }
    HKEY opened = nullptr;
    rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path->c_str(), 0, KEY_READ, &opened);
    kept = false;
    if (rc != ERROR_SUCCESS) return nullptr;
    SharedKey key(opened, KeyCloser{});
    const std::lock_guard<std::mutex> lock(mutex_);
    if (keys_.size() < kMostKept) kept = keys_.emplace(*path, key).first->second == key;
    return key;
  }

  // Forgets `key`, kept for `path` and deleted since.
  void Forget(const std::wstring& path, HKEY key) {
    const std::lock_guard<std::mutex> lock(mutex_);
    const auto found = keys_.find(path);
    if (found != keys_.end() && found->second.get() == key) keys_.erase(found);
  }

 private:
  static constexpr std::size_t kMostKept = 16;
  static constexpr std::size_t kMostPaths = 64;
  std::mutex mutex_;
  std::map<std::wstring, SharedKey> keys_;
  std::map<std::string, std::optional<SharedPath>, std::less<>> paths_;
};

KeptKeys& Kept() {
  static KeptKeys kept;
  return kept;
}

}  // namespace

struct TRegistry::Impl {
  // The open key, and the path it is kept under for the process when it is.
  SharedKey key;
  SharedPath kept_path;
  AnsiString key_path;

  void Reset(SharedKey opened, SharedPath kept_at = nullptr) {
    key = std::move(opened);
    kept_path = std::move(kept_at);
  }
  // `query`'s code on the open key. A kept key that was deleted meanwhile is
  // opened again by its path and asked again, as a first open would find it;
  // when the key is gone, its values are missing.
  template <typename Query>
  LONG OnKey(Query&& query) {
    if (!key) return ERROR_FILE_NOT_FOUND;
    const LONG rc = query(key.get());
    if (rc != ERROR_KEY_DELETED || !kept_path) return rc;
    Kept().Forget(*kept_path, key.get());
    const SharedPath path = std::move(kept_path);
    LONG reopened = ERROR_SUCCESS;
    bool kept = false;
    SharedKey fresh = Kept().Open(path, reopened, kept);
    if (!fresh) {
      Reset(nullptr);
      return ERROR_FILE_NOT_FOUND;
    }
    Reset(std::move(fresh), kept ? path : nullptr);
    return query(key.get());
  }

  AnsiString Where(const AnsiString& name) const {
    return AnsiFromUtf8("“") + name + AnsiFromUtf8("”（HKEY_LOCAL_MACHINE\\") + key_path +
           AnsiFromUtf8("）");
  }
  // A value that could not be read: what Windows said, its code kept.
  Sysutils::ERegistryError ReadFailure(const AnsiString& name, LONG rc) const {
    return Sysutils::ERegistryError(
        AnsiFromUtf8("读取注册表值") + Where(name) + AnsiFromUtf8("失败：") + RegistryMessage(rc),
        kRegistryReadFailed, {name, key_path, AnsiString(std::to_string(rc))});
  }
  HKEY Handle(const AnsiString& name) const {
    if (!key) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("访问注册表值") + Where(name) + AnsiFromUtf8("：") +
              RegistryMessage(ERROR_INVALID_HANDLE),
          kRegistryAccessFailed,
          {name, key_path, AnsiString(std::to_string(ERROR_INVALID_HANDLE))});
    }
    return key.get();
  }
  void Set(const AnsiString& name, DWORD type, const void* data, std::size_t size) {
    const LONG rc = RegSetValueExW(Handle(name), WideText(name).c_str(), 0, type,
                                   static_cast<const BYTE*>(data), static_cast<DWORD>(size));
    if (rc != ERROR_SUCCESS) {
      throw Sysutils::ERegistryError(
          AnsiFromUtf8("写入注册表值") + Where(name) + AnsiFromUtf8("失败：") + RegistryMessage(rc),
          kRegistryWriteFailed, {name, key_path, AnsiString(std::to_string(rc))});
    }
  }
  void SetText(const AnsiString& name, DWORD type, const AnsiString& value) {
    const std::wstring text = WideText(value);
    Set(name, type, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  }
};

TRegistry::TRegistry() : impl_(std::make_unique<Impl>()) {}
TRegistry::~TRegistry() = default;

namespace {

// A key that could not be opened or created. One opened only to read it that
// exists but cannot be opened (no right to read it, a damaged hive) says
// nothing about its values; a key that cannot be created is the exports' "no
// key".
bool Refused(const AnsiString& key, bool can_create, LONG rc) {
  if (!can_create && rc != ERROR_FILE_NOT_FOUND && rc != ERROR_PATH_NOT_FOUND) {
    NoteRegistryFailure(
        Sysutils::ERegistryError(AnsiFromUtf8("打开注册表键“HKEY_LOCAL_MACHINE\\") + key +
                                     AnsiFromUtf8("”失败：") + RegistryMessage(rc),
                                 kRegistryKeyOpenFailed, {key, AnsiString(std::to_string(rc))}));
  }
  return false;
}

bool Open(TRegistry::Impl& impl, const AnsiString& key, bool can_create, REGSAM access) {
  LONG rc = ERROR_SUCCESS;
  if (access == KEY_READ) {
    const std::optional<SharedPath> path = Kept().PathOf(key);
    if (!path) return false;
    bool kept = false;
    SharedKey opened = Kept().Open(*path, rc, kept);
    if (!opened) return Refused(key, can_create, rc);
    impl.Reset(std::move(opened), kept ? *path : nullptr);
  } else {
    const auto path = NormalisedPath(key);
    if (!path) return false;
    HKEY opened = nullptr;
    if (can_create && !path->empty()) {
      rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path->c_str(), 0, nullptr,
                           REG_OPTION_NON_VOLATILE, access, nullptr, &opened, nullptr);
    } else {
      rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, path->c_str(), 0, access, &opened);
    }
    if (rc != ERROR_SUCCESS) return Refused(key, can_create, rc);
    impl.Reset(SharedKey(opened, KeyCloser{}));
  }
  impl.key_path = key;
  return true;
}

}  // namespace

bool TRegistry::OpenKey(const AnsiString& key, bool can_create) {
  CloseKey();
  return Open(*impl_, key, can_create, kAccess);
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key) {
  CloseKey();
  return Open(*impl_, key, false, KEY_READ);
}

void TRegistry::CloseKey() {
  impl_->Reset(nullptr);
  impl_->key_path = AnsiString();
}

bool TRegistry::HasCurrentKey() const { return impl_->key != nullptr; }

RegDataType TRegistry::GetDataType(const AnsiString& name) const {
  if (!impl_->key) return RegDataType::kNone;
  DWORD type = 0;
  const std::wstring wide_name = WideText(name);
  const LONG rc = impl_->OnKey([&](HKEY key) {
    return RegQueryValueExW(key, wide_name.c_str(), nullptr, &type, nullptr, nullptr);
  });
  return rc == ERROR_SUCCESS ? KindOfTypeCode(type) : RegDataType::kNone;
}

bool TRegistry::ValueExists(const AnsiString& name) const {
  return GetDataType(name) != RegDataType::kNone;
}

AnsiString TRegistry::ReadString(const AnsiString& name) const {
  return AnsiFromWide(ReadWideString(name));
}

namespace {

// One value as RegQueryValueExW gives it: its type and bytes, or the code of
// the failure. A value of the usual size fits the first buffer, inside the
// value itself, which saves asking for the size first (under Wine every call
// is a round trip to its server) and an allocation; a larger one, or one that
// grew meanwhile, is asked for again at the size reported.
struct QueriedValue {
  LONG rc = ERROR_SUCCESS;
  DWORD type = 0;
  DWORD size = 0;
  std::array<char16_t, 256> first{};
  std::vector<char16_t> larger;

  const char16_t* data() const { return larger.empty() ? first.data() : larger.data(); }
};

QueriedValue QueryValue(HKEY key, const std::wstring& name) {
  QueriedValue value;
  value.size = static_cast<DWORD>(sizeof value.first);
  value.rc = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                              reinterpret_cast<BYTE*>(value.first.data()), &value.size);
  while (value.rc == ERROR_MORE_DATA) {
    if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_DWORD) break;
    value.larger.assign(value.size / sizeof(char16_t) + 1, u'\0');
    value.size = static_cast<DWORD>(value.larger.size() * sizeof(char16_t));
    value.rc = RegQueryValueExW(key, name.c_str(), nullptr, &value.type,
                                reinterpret_cast<BYTE*>(value.larger.data()), &value.size);
  }
  return value;
}

// The same on the open key, opened again when it was kept and deleted since.
QueriedValue QueryValueOf(TRegistry::Impl& impl, const std::wstring& name) {
  QueriedValue value;
  value.rc = impl.OnKey([&](HKEY key) {
    value = QueryValue(key, name);
    return value.rc;
  });
  return value;
}

bool IsString(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ; }

// A string value's text, to its first NUL.
std::u16string TextOf(const QueriedValue& value) {
  std::u16string text(value.data(), value.size / sizeof(char16_t));
  const std::size_t nul = text.find(u'\0');
  if (nul != std::u16string::npos) text.resize(nul);
  return text;
}

}  // namespace

std::u16string TRegistry::ReadWideString(const AnsiString& name) const {
  impl_->Handle(name);
  const auto not_a_string = [&] {
    throw Sysutils::ERegistryError(
        AnsiFromUtf8("注册表值") + impl_->Where(name) + AnsiFromUtf8("不是字符串，无法读取"),
        kRegistryNotAString, {name, impl_->key_path});
  };
  const QueriedValue value = QueryValueOf(*impl_, WideText(name));
  if (value.rc == ERROR_MORE_DATA) not_a_string();
  if (value.rc == ERROR_FILE_NOT_FOUND) return {};
  if (value.rc != ERROR_SUCCESS) {
    NoteRegistryFailure(impl_->ReadFailure(name, value.rc));
    throw NotedRegistryFailure();
  }
  if (!IsString(value.type)) not_a_string();
  return TextOf(value);
}

std::vector<TRegistry::Value> TRegistry::ReadValues(const std::vector<AnsiString>& names) const {
  impl_->Handle(names.empty() ? AnsiString() : names.front());
  std::vector<Value> values(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const QueriedValue queried = QueryValueOf(*impl_, WideText(names[i]));
    Value& value = values[i];
    if (queried.rc == ERROR_FILE_NOT_FOUND) continue;
    if (queried.rc != ERROR_SUCCESS && queried.rc != ERROR_MORE_DATA) {
      NoteRegistryFailure(impl_->ReadFailure(names[i], queried.rc));
      throw NotedRegistryFailure();
    }
    value.kind = KindOfTypeCode(queried.type);
    if (queried.rc != ERROR_SUCCESS) continue;  // of a kind no read takes
    if (IsString(queried.type)) {
      value.text = TextOf(queried);
    } else if (queried.type == REG_DWORD && queried.size == sizeof(DWORD)) {
      DWORD number = 0;
      std::memcpy(&number, queried.data(), sizeof number);
      value.integer = static_cast<int>(number);
    }
  }
  return values;
}

int TRegistry::ReadInteger(const AnsiString& name) const {
  impl_->Handle(name);
  DWORD type = 0;
  DWORD number = 0;
  DWORD size = sizeof number;
  const std::wstring wide_name = WideText(name);
  const LONG rc = impl_->OnKey([&](HKEY key) {
    size = sizeof number;
    return RegQueryValueExW(key, wide_name.c_str(), nullptr, &type,
                            reinterpret_cast<BYTE*>(&number), &size);
  });
  if (rc == ERROR_SUCCESS && type == REG_DWORD && size == sizeof number) {
    return static_cast<int>(number);
  }
  if (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA) {
    throw Sysutils::ERegistryError(
        AnsiFromUtf8("注册表值") + impl_->Where(name) + AnsiFromUtf8("不是整数，无法读取"),
        kRegistryNotAnInteger, {name, impl_->key_path});
  }
  if (rc == ERROR_FILE_NOT_FOUND) {
    throw Sysutils::ERegistryError(
        AnsiFromUtf8("注册表值") + impl_->Where(name) + AnsiFromUtf8("不存在"), kRegistryNoValue,
        {name, impl_->key_path});
  }
  NoteRegistryFailure(impl_->ReadFailure(name, rc));
  throw NotedRegistryFailure();
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value) {
  impl_->SetText(name, REG_SZ, value);
}

void TRegistry::WriteExpandString(const AnsiString& name, const AnsiString& value) {
  impl_->SetText(name, REG_EXPAND_SZ, value);
}

void TRegistry::WriteInteger(const AnsiString& name, int value) {
  const DWORD number = static_cast<DWORD>(value);
  impl_->Set(name, REG_DWORD, &number, sizeof number);
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* data, std::size_t size) {
  impl_->Set(name, REG_BINARY, data, size);
}

// The Windows registry has no transactions: the write may follow another
// process's write of the same value, but never one that `accept` was not shown.
AnsiString TRegistry::ExchangeString(const AnsiString& name, const AnsiString& value,
                                     const std::function<bool(const AnsiString&)>& accept) {
  AnsiString previous;
  try {
    previous = ReadString(name);
  } catch (const ERegistryUnreadable&) {
    throw;
  } catch (const Sysutils::ERegistryError&) {
    if (!impl_->key) throw;  // no key: nothing to read or write
  }
  if (accept(previous)) WriteString(name, value);
  return previous;
}

int TRegistry::ExchangeInteger(const AnsiString& name, int value) {
  int previous = 0;
  try {
    previous = ReadInteger(name);
  } catch (const ERegistryUnreadable&) {
    throw;
  } catch (const Sysutils::ERegistryError&) {
    if (!impl_->key) throw;
  }
  WriteInteger(name, value);
  return previous;
}

bool TRegistry::DeleteValue(const AnsiString& name) {
  if (!impl_->key) return false;
  return RegDeleteValueW(impl_->key.get(), WideText(name).c_str()) == ERROR_SUCCESS;
}

void TRegistry::GetValueNames(Classes::TStrings& names) const {
  names.Clear();
  if (!impl_->key) return;
  DWORD longest = 0;
  if (impl_->OnKey([&](HKEY key) {
        return RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                &longest, nullptr, nullptr, nullptr);
      }) != ERROR_SUCCESS) {
    return;
  }
  std::vector<wchar_t> buffer(longest + 1);
  for (DWORD index = 0;;) {
    DWORD length = static_cast<DWORD>(buffer.size());
    const LONG rc = RegEnumValueW(impl_->key.get(), index, buffer.data(), &length, nullptr, nullptr,
                                  nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) return;
    if (rc == ERROR_MORE_DATA) {  // a longer name was added meanwhile
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (rc != ERROR_SUCCESS) {
      names.Clear();
      return;
    }
    names.Add(AnsiFromWide(
        std::u16string_view(reinterpret_cast<const char16_t*>(buffer.data()), length)));
    ++index;
  }
}

// The Windows registry has no store file.
void SetRegistryStorePath(const AnsiString&) {}

AnsiString RegistryStorePath() { return AnsiString(); }

int RegistryBusyTimeoutMs() { return 0; }

}  // namespace platform
