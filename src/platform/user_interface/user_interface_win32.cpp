// The folder dialog and the information box on Windows, owned by the host's active
// window so that they are modal on its user-interface thread.
#include <windows.h>
// After <windows.h>, which they build on.
#include <ole2.h>
#include <shlobj.h>

#include <string>

#include "platform/file_system/file_system.h"
#include "platform/shared/win32_support.h"
#include "platform/text/text.h"
#include "platform/user_interface/user_interface.h"

namespace platform {
namespace {

class ItemIdList {
 public:
  explicit ItemIdList(PIDLIST_ABSOLUTE list) : list_(list) {}
  ~ItemIdList() { CoTaskMemFree(list_); }
  ItemIdList(const ItemIdList&) = delete;
  ItemIdList& operator=(const ItemIdList&) = delete;

  PIDLIST_ABSOLUTE get() const { return list_; }

 private:
  PIDLIST_ABSOLUTE list_;
};

class Win32UserInterface final : public UserInterface {
 public:
  bool ChooseFolder(const AnsiString& instruction, AnsiString& folder) override {
    // The shell's folder dialog needs COM on the calling thread.
    ComApartment apartment;
    const std::wstring title = WideText(instruction);
    wchar_t display_name[MAX_PATH] = {};
    BROWSEINFOW info = {};
    info.hwndOwner = GetActiveWindow();
    info.pidlRoot = nullptr;  // the desktop, the top of the shell's namespace
    info.pszDisplayName = display_name;
    info.lpszTitle = title.c_str();
    // The classic dialog: only file-system folders, nothing preselected.
    info.ulFlags = BIF_RETURNONLYFSDIRS;

    ItemIdList chosen(SHBrowseForFolderW(&info));
    if (chosen.get() == nullptr) return false;
    wchar_t path[MAX_PATH] = {};
    if (!SHGetPathFromIDListW(chosen.get(), path)) return false;

    const std::u16string result(reinterpret_cast<const char16_t*>(path));
    if (result.empty()) return false;
    folder = ChosenFolder(AnsiFromWide(result));
    return true;
  }

  void ShowInformation(const AnsiString& text) override {
    const std::wstring message = WideText(text);
    const std::u16string caption = WideFromUtf8("信息");
    MessageBoxW(GetActiveWindow(), message.c_str(),
                reinterpret_cast<const wchar_t*>(caption.c_str()), MB_OK | MB_ICONINFORMATION);
  }
};

}  // namespace

UserInterface& PlatformUserInterface() {
  static Win32UserInterface user_interface;
  return user_interface;
}

}  // namespace platform
