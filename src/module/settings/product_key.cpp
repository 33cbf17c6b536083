// The product key path, and the application object through which a host
// publishes the key of the product it runs.
#include "settings/product_key.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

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

namespace {

// The product key path of `product` with `sub_key` after it, made in one
// string: every read of a setting makes its key's path.
System::AnsiString JoinedPath(const System::AnsiString& product, std::string_view sub_key) {
  std::string_view head;
  std::string_view name;
  std::string_view tail;
  if (product.IsEmpty()) {
    const std::intptr_t tag = Forms::Application->Tag;
    const auto* record = reinterpret_cast<const Forms::THostProductKey*>(tag);
    if (record && !record->KeyPath.IsEmpty()) {
      head = record->KeyPath.view();
      tail = "\\";
    } else {
      head = kMakerKeyPath;
      name = "Quillmark";
      tail = "\\";
    }
  } else if (EndsWithBackslash(product)) {
    head = product.view();
  } else {
    head = kMakerKeyPath;
    name = product.view();
    tail = "\\";
  }
  std::string path;
  path.reserve(head.size() + name.size() + tail.size() + sub_key.size());
  path.append(head).append(name).append(tail).append(sub_key);
  return System::AnsiString(std::move(path));
}

}  // namespace

System::AnsiString ProductKeyPath(const System::AnsiString& product) {
  return JoinedPath(product, {});
}

System::AnsiString SettingKeyPath(const System::AnsiString& product,
                                  const System::AnsiString& sub_key) {
  return JoinedPath(product, sub_key.view());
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
