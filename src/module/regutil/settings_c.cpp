// The settings exports in C types: each calls its C++ export, copies the result
// into the caller's storage and turns every exception into a status and a kept
// reason, so that a host built with another runtime never meets one.
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/classes.h"
#include "sbrep/forms.h"
#include "sbrep/regutil.h"
#include "sbrep/settings.h"
#include "sbrep/sysutils.h"
#include "settings/product_key.h"
#include "settings/setting_key.h"

using settings::KeyAccess;
using settings::SettingKey;
using settings::SettingKeyPath;
using settings::ValueKind;
using System::AnsiString;

namespace {

std::string& LastError() {
  // Per thread, so that one thread's failure is not another's reason.
  thread_local std::string reason;
  return reason;
}

int Fail(int status, std::string reason) {
  LastError() = std::move(reason);
  return status;
}

AnsiString Text(const char* text) { return AnsiString(text); }

// Rule 4 of the header: the text and its zero, or SBREP_ERROR_BUFFER.
int CopyOut(std::string_view text, char* buffer, std::size_t buffer_size, std::size_t* length) {
  if (length) *length = text.size();
  if (text.size() >= buffer_size || !buffer) {
    if (buffer && buffer_size > 0) buffer[0] = '\0';
    return Fail(SBREP_ERROR_BUFFER, platform::AnsiFromUtf8("缓冲区太小: 需要 ").str() +
                                        std::to_string(text.size() + 1) +
                                        platform::AnsiFromUtf8(" 字节, 只有 ").str() +
                                        std::to_string(buffer_size));
  }
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  return SBREP_OK;
}

// Whether a text of `size` bytes would fit; for checks before a write, so that
// a result that cannot be handed back does not leave a changed registry.
bool Fits(std::size_t size, const char* buffer, std::size_t buffer_size) {
  return buffer && size < buffer_size;
}

// An optional text result: not wanted when the buffer is null and empty.
bool Wanted(const char* buffer, std::size_t buffer_size) { return buffer || buffer_size > 0; }

int CopyOptional(std::string_view text, char* buffer, std::size_t buffer_size,
                 std::size_t* length) {
  if (Wanted(buffer, buffer_size)) return CopyOut(text, buffer, buffer_size, length);
  if (length) *length = text.size();
  return SBREP_OK;
}

// Runs `body` (which returns a status) with every exception turned into one.
// A read that met a registry it could not read keeps its result (the caller's
// default, as the C++ export gives it) and its status, and says why in the
// last reason.
template <typename Body>
int Guarded(Body&& body) noexcept {
  try {
    LastError().clear();
    platform::ClearRegistryFailure();
    const int status = body();
    if (status == SBREP_OK && !platform::RegistryFailure().IsEmpty()) {
      LastError() = platform::RegistryFailure().str();
    }
    return status;
  } catch (const Sysutils::ERegistryError& error) {
    return Fail(SBREP_ERROR_WRITE, error.Message().str());
  } catch (const Sysutils::EConvertError& error) {
    return Fail(SBREP_ERROR_CONVERT, error.Message().str());
  } catch (const Sysutils::Exception& error) {
    return Fail(SBREP_ERROR_INTERNAL, error.Message().str());
  } catch (const std::bad_alloc&) {
    return Fail(SBREP_ERROR_INTERNAL, platform::AnsiFromUtf8("内存不足").str());
  } catch (...) {
    return Fail(SBREP_ERROR_INTERNAL, platform::AnsiFromUtf8("设置函数内部错误").str());
  }
}

// For the calls that write, after their C++ export: a registry that could not
// be read means that nothing was written, which they report as a failed write
// with the reason, their outputs left as they were.
bool StoreFailed() { return !platform::RegistryFailure().IsEmpty(); }
int FailedWrite() { return Fail(SBREP_ERROR_WRITE, platform::RegistryFailure().str()); }

// Each text argument must be text of the narrow code page exactly (it converts
// to Unicode and back to the same bytes): a value or a name it would change
// must be neither stored nor looked up in another spelling.
void RequireText(const char* text, const char* argument) {
  if (!text) return;
  const std::string_view narrow(text);
  const std::optional<AnsiString> back =
      platform::AnsiFromWideExactly(platform::WideFromAnsi(narrow));
  if (!back || back->view() != narrow) {
    throw Sysutils::EConvertError(std::string(argument) +
                                  platform::AnsiFromUtf8(" 不是有效的本地代码页文本").str());
  }
}

int MissingOutput(const char* name) {
  return Fail(SBREP_ERROR_ARGUMENT, std::string(name) + platform::AnsiFromUtf8(" 为空指针").str());
}

// The names, each followed by its zero, into the caller's buffer (CopyOut
// adds one more zero, which the caller may ignore); `*count` of them.
int CopyNames(const Classes::TStrings& names, char* buffer, std::size_t buffer_size,
              std::size_t* length, int* count) {
  std::string packed;
  for (int i = 0; i < names.Count(); ++i) {
    packed += names.Strings(i).str();
    packed += '\0';
  }
  const int status = CopyOut(packed, buffer, buffer_size, length);
  if (status == SBREP_OK) *count = names.Count();
  return status;
}

// The kind a read-only call reports.
int KindCode(ValueKind kind) {
  switch (kind) {
    case ValueKind::kMissing:
      return SBREP_VALUE_MISSING;
    case ValueKind::kString:
      return SBREP_VALUE_STRING;
    case ValueKind::kInteger:
      return SBREP_VALUE_INTEGER;
    case ValueKind::kOther:
      break;
  }
  return SBREP_VALUE_OTHER;
}

// The value of a read-only call: its key opened for reading only, a registry
// that cannot be read thrown as platform::ERegistryUnreadable (which the
// read-only calls report as SBREP_ERROR_READ), a key gone meanwhile read as
// holding nothing.
settings::StoredValue ReadOnly(const char* sub_key, const char* value_name, const char* product) {
  RequireText(sub_key, "sub_key");
  RequireText(value_name, "value_name");
  RequireText(product, "product");
  const SettingKey key(SettingKeyPath(Text(product), Text(sub_key)), KeyAccess::kReadOnly);
  try {
    return key.Read(Text(value_name));
  } catch (const platform::ERegistryUnreadable&) {
    throw;
  } catch (const Sysutils::ERegistryError&) {
    return {};
  }
}

// Runs a read-only call's body: Guarded, with a registry that cannot be read
// reported as a status of its own.
template <typename Body>
int GuardedRead(Body&& body) noexcept {
  return Guarded([&]() -> int {
    try {
      return body();
    } catch (const platform::ERegistryUnreadable& error) {
      return Fail(SBREP_ERROR_READ, error.Message().str());
    }
  });
}

Forms::TForm ToForm(const char* name, const SbrepFormPosition& position) {
  Forms::TForm form;
  form.Name = Text(name);
  form.Left = position.left;
  form.Top = position.top;
  form.Width = position.width;
  form.Height = position.height;
  form.Position = static_cast<Forms::TPosition>(position.position);
  form.BorderStyle = static_cast<Forms::TFormBorderStyle>(position.border_style);
  form.WindowState = static_cast<Forms::TWindowState>(position.window_state);
  return form;
}

}  // namespace

extern "C" {

SBREP_API const char* SBREP_STDCALL SbrepGetLastSettingsError(void) { return LastError().c_str(); }

SBREP_API int SBREP_STDCALL SbrepRegistryGetString(const char* sub_key, const char* value_name,
                                                   const char* default_value, const char* product,
                                                   char* buffer, size_t buffer_size,
                                                   size_t* length) {
  return Guarded([&]() -> int {
    RequireText(sub_key, "sub_key");
    RequireText(value_name, "value_name");
    RequireText(default_value, "default_value");
    RequireText(product, "product");
    const AnsiString value =
        RegistryGetString(Text(sub_key), Text(value_name), Text(default_value), Text(product));
    return CopyOut(value.view(), buffer, buffer_size, length);
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryGetInteger(const char* sub_key, const char* value_name,
                                                    int default_value, const char* product,
                                                    int* value) {
  return Guarded([&]() -> int {
    if (!value) return MissingOutput("value");
    RequireText(sub_key, "sub_key");
    RequireText(value_name, "value_name");
    RequireText(product, "product");
    *value = RegistryGetInteger(Text(sub_key), Text(value_name), default_value, Text(product));
    return SBREP_OK;
  });
}

SBREP_API int SBREP_STDCALL SbrepGetSetupDir(const char* product, char* buffer, size_t buffer_size,
                                             size_t* length) {
  return Guarded([&]() -> int {
    RequireText(product, "product");
    return CopyOut(GetSetupDir(Text(product)).view(), buffer, buffer_size, length);
  });
}

SBREP_API int SBREP_STDCALL SbrepGetSetupPath(const char* file_name, const char* product,
                                              char* buffer, size_t buffer_size, size_t* length) {
  return Guarded([&]() -> int {
    RequireText(file_name, "file_name");
    RequireText(product, "product");
    return CopyOut(GetSetupPath(Text(file_name), Text(product)).view(), buffer, buffer_size,
                   length);
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryGetValueNames(const char* sub_key, const char* product,
                                                       char* buffer, size_t buffer_size,
                                                       size_t* length, int* count, int* opened) {
  return Guarded([&]() -> int {
    if (!count) return MissingOutput("count");
    // The product argument means here what it means for every function of
    // settings.h (the C++ export keeps its own fixed path below the maker).
    Classes::TStringList names;
    const SettingKey key(SettingKeyPath(Text(product), Text(sub_key)), KeyAccess::kCreate);
    key.ValueNames(names);
    const int status = CopyNames(names, buffer, buffer_size, length, count);
    if (status != SBREP_OK) return status;
    if (opened) *opened = key.IsOpen() ? 1 : 0;
    return SBREP_OK;
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryPutString(const char* sub_key, const char* value_name,
                                                   const char* new_value, const char* product,
                                                   char* previous, size_t previous_size,
                                                   size_t* length) {
  return Guarded([&]() -> int {
    RequireText(sub_key, "sub_key");
    RequireText(value_name, "value_name");
    RequireText(new_value, "new_value");
    RequireText(product, "product");
    // RegistryPutString, with the read of the previous value and the write in
    // one transaction: a previous value that the caller's buffer cannot hold
    // must not cost the caller the old value, whatever another process writes
    // meanwhile.
    SettingKey key(SettingKeyPath(Text(product), Text(sub_key)), KeyAccess::kCreate);
    if (!key.IsOpen()) {
      if (StoreFailed()) return FailedWrite();
      return CopyOptional({}, previous, previous_size, length);
    }
    const bool wanted = Wanted(previous, previous_size);
    const AnsiString before =
        key.ExchangeString(Text(value_name), Text(new_value), [&](const AnsiString& stored) {
          return !wanted || Fits(stored.view().size(), previous, previous_size);
        });
    return CopyOptional(before.view(), previous, previous_size, length);
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryPutInteger(const char* sub_key, const char* value_name,
                                                    int new_value, const char* product,
                                                    int* previous) {
  return Guarded([&]() -> int {
    RequireText(sub_key, "sub_key");
    RequireText(value_name, "value_name");
    RequireText(product, "product");
    // RegistryPutInteger, the read of the previous value and the write in one
    // transaction, as for a string.
    SettingKey key(SettingKeyPath(Text(product), Text(sub_key)), KeyAccess::kCreate);
    int before = 0;
    if (key.IsOpen()) {
      before = key.ExchangeInteger(Text(value_name), new_value);
    } else if (StoreFailed()) {
      return FailedWrite();
    }
    if (previous) *previous = before;
    return SBREP_OK;
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryDeleteValue(const char* sub_key, const char* value_name,
                                                     const char* product, int* deleted) {
  return Guarded([&]() -> int {
    RequireText(sub_key, "sub_key");
    RequireText(value_name, "value_name");
    RequireText(product, "product");
    const bool was_deleted = RegistryDeleteValue(Text(sub_key), Text(value_name), Text(product));
    if (StoreFailed()) return FailedWrite();
    if (deleted) *deleted = was_deleted ? 1 : 0;
    return SBREP_OK;
  });
}

SBREP_API int SBREP_STDCALL SbrepLoadFormPos(const char* form_name, SbrepFormPosition* form,
                                             char* extra, size_t extra_size, size_t* length) {
  return Guarded([&]() -> int {
    if (!form) return MissingOutput("form");
    RequireText(form_name, "form_name");
    // A copy: a coordinate that fails half-way leaves the caller's form as it was.
    Forms::TForm loaded = ToForm(form_name, *form);
    const AnsiString rest = LoadFormPos(&loaded);
    const int status = CopyOptional(rest.view(), extra, extra_size, length);
    if (status != SBREP_OK) return status;
    form->left = loaded.Left;
    form->top = loaded.Top;
    form->width = loaded.Width;
    form->height = loaded.Height;
    form->position = loaded.Position;
    return SBREP_OK;
  });
}

SBREP_API int SBREP_STDCALL SbrepSaveFormPos(const char* form_name, const SbrepFormPosition* form,
                                             const char* extra_text) {
  return Guarded([&]() -> int {
    if (!form) return MissingOutput("form");
    RequireText(form_name, "form_name");
    RequireText(extra_text, "extra_text");
    Forms::TForm saved = ToForm(form_name, *form);
    SaveFormPos(&saved, Text(extra_text));
    if (StoreFailed()) return FailedWrite();
    return SBREP_OK;
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryReadString(const char* sub_key, const char* value_name,
                                                    const char* product, char* buffer,
                                                    size_t buffer_size, size_t* length, int* kind) {
  return GuardedRead([&]() -> int {
    const settings::StoredValue value = ReadOnly(sub_key, value_name, product);
    if (kind) *kind = KindCode(settings::KindOf(value));
    return CopyOut(settings::NarrowText(value).value_or(AnsiString()).view(), buffer, buffer_size,
                   length);
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryReadInteger(const char* sub_key, const char* value_name,
                                                     const char* product, int* value, int* kind) {
  return GuardedRead([&]() -> int {
    const settings::StoredValue stored = ReadOnly(sub_key, value_name, product);
    if (kind) *kind = KindCode(settings::KindOf(stored));
    if (value && stored.integer) *value = *stored.integer;
    return SBREP_OK;
  });
}

SBREP_API int SBREP_STDCALL SbrepRegistryReadValueNames(const char* sub_key, const char* product,
                                                        char* buffer, size_t buffer_size,
                                                        size_t* length, int* count, int* found) {
  return GuardedRead([&]() -> int {
    if (!count) return MissingOutput("count");
    RequireText(sub_key, "sub_key");
    RequireText(product, "product");
    const SettingKey key(SettingKeyPath(Text(product), Text(sub_key)), KeyAccess::kReadOnly);
    if (key.IsUnreadable()) throw key.Failure();
    Classes::TStringList names;
    key.ValueNames(names);
    const int status = CopyNames(names, buffer, buffer_size, length, count);
    if (status != SBREP_OK) return status;
    if (found) *found = key.IsOpen() ? 1 : 0;
    return SBREP_OK;
  });
}

}  // extern "C"
