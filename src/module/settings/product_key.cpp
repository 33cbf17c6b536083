// The product key path, and the application object through which a host
// publishes the key of the product it runs.
#include "settings/product_key.h"

#include <cstdint>

#include "platform/text/text.h"
#include "sbrep/forms.h"
#include "sbrep/settings.h"

namespace Forms {
namespace {
TApplication g_application;
}  // namespace

TApplication* Application = &g_application;

}  // namespace Forms

namespace settings {
namespace {

// The record that SetHostProductKey publishes on a host's behalf.
Forms::THostProductKey g_published_record;

// The branch below which every product key lies.
constexpr char kMakerKeyPath[] = "SOFTWARE\\Orvantis\\";

}  // namespace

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
    return System::AnsiString(kMakerKeyPath) + "Quillmark\\";
  }
  if (EndsWithBackslash(product)) return product;
  return System::AnsiString(kMakerKeyPath) + product + "\\";
}

System::AnsiString SettingKeyPath(const System::AnsiString& product,
                                  const System::AnsiString& sub_key) {
  return ProductKeyPath(product) + sub_key;
}

System::AnsiString MakerSettingKeyPath(const System::AnsiString& product,
                                       const System::AnsiString& sub_key) {
  return System::AnsiString(kMakerKeyPath) + product + "\\" + sub_key;
}

}  // namespace settings

void SBREP_STDCALL SetHostProductKey(const char* key_path) {
  System::AnsiString path(key_path);
  // The record holds the path without its trailing backslash.
  while (settings::EndsWithBackslash(path))
    path = System::AnsiString(path.str().substr(0, path.str().size() - 1));
  if (path.IsEmpty()) {
    Forms::Application->Tag = 0;
    return;
  }
  settings::g_published_record.KeyPath = path;
  Forms::Application->Tag = reinterpret_cast<std::intptr_t>(&settings::g_published_record);
}
