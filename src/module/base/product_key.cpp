// The product key path, and the application object through which a host
// publishes the key of the product it runs.
#include "base/product_key.h"

#include <cstdint>

#include "platform/text.h"
#include "sbrep/forms.h"
#include "sbrep/regutil.h"

namespace Forms {
namespace {
TApplication g_application;
}  // namespace

TApplication* Application = &g_application;

}  // namespace Forms

namespace regutil {
namespace {

// The record that SetHostProductKey publishes on a host's behalf.
Forms::THostProductKey g_published_record;

}  // namespace

System::AnsiString MakerKeyPath() { return "SOFTWARE\\Orvantis\\"; }

bool EndsWithBackslash(const System::AnsiString& text) {
  if (text.IsEmpty() || text.str().back() != '\\') return false;
  const std::u16string wide = platform::WideFromAnsi(text.view());
  return !wide.empty() && wide.back() == u'\\';
}

System::AnsiString ProductKeyPath(const System::AnsiString& product) {
  if (product.IsEmpty()) {
    const std::intptr_t tag = Forms::Application->Tag;
    if (tag != 0) {
      const auto* record = reinterpret_cast<const Forms::THostProductKey*>(tag);
      if (!record->KeyPath.IsEmpty()) return record->KeyPath + "\\";
    }
    return MakerKeyPath() + "Quillmark\\";
  }
  if (EndsWithBackslash(product)) return product;
  return MakerKeyPath() + product + "\\";
}

}  // namespace regutil

void SBREP_STDCALL SetHostProductKey(const char* key_path) {
  System::AnsiString path(key_path);
  // The record holds the path without its trailing backslash.
  while (regutil::EndsWithBackslash(path))
    path = System::AnsiString(path.str().substr(0, path.str().size() - 1));
  if (path.IsEmpty()) {
    Forms::Application->Tag = 0;
    return;
  }
  regutil::g_published_record.KeyPath = path;
  Forms::Application->Tag = reinterpret_cast<std::intptr_t>(&regutil::g_published_record);
}
