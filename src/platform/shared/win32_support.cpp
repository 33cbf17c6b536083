// See win32_support.h.
#include "platform/shared/win32_support.h"

// After <windows.h>, which it builds on.
#include <objbase.h>

#include <cstdio>
#include <string>

namespace platform {

// wchar_t is UTF-16 on Windows, so wide text converts to it unit by unit.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "wchar_t holds UTF-16 on Windows");

ComApartment::ComApartment() : result_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}

ComApartment::~ComApartment() {
  if (SUCCEEDED(result_)) CoUninitialize();
}

bool ComApartment::usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

std::u16string SystemMessageText(unsigned long code, unsigned long language_id) {
  wchar_t* buffer = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), static_cast<DWORD>(language_id),
      reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::u16string text;
  if (length > 0 && buffer != nullptr) {
    text.assign(reinterpret_cast<const char16_t*>(buffer), length);
  }
  if (buffer != nullptr) LocalFree(buffer);
  while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' ')) {
    text.pop_back();
  }
  return text;
}

AnsiString SystemMessage(unsigned long code) {
  const std::u16string text = SystemMessageText(code);
  if (!text.empty()) return AnsiFromWide(text);

  // Win32 error codes fit in 16 bits and are quoted in decimal; an HRESULT reads
  // best in hexadecimal.
  std::string number;
  if (code <= 0xFFFFul) {
    number = std::to_string(code);
  } else {
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08lX", code);
    number = hex;
  }
  return AnsiFromUtf8("系统错误 ") + AnsiString(number);
}

std::wstring WideText(const AnsiString& text) {
  const std::u16string wide = WideFromAnsi(text.view());
  return std::wstring(wide.begin(), wide.end());
}

}  // namespace platform
