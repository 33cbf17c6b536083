#include "host/tolvane.h"

#include <ctime>

#include "base/export_failure.h"
#include "platform/text.h"
#include "sbrep/sysutils.h"

namespace Tolvane {
namespace {

// The card mode of a desktop installation; nothing in the module looks at it
// beyond handing it to the tax card.
constexpr CTaxCardMode kDesktopCardMode = 1;

// The module runs on the host's one user-interface thread, so the shared
// buffer of std::localtime is not contended.
std::tm LocalNow() {
  const std::time_t now = std::time(nullptr);
  return *std::localtime(&now);
}

}  // namespace

TSystemArgument::TSystemArgument(void* /*owner*/, const AnsiString& system_name,
                                 host::HostSettings& settings)
    : CardMode(kDesktopCardMode), SystemName(system_name), settings_(settings) {}

int TSystemArgument::GetSysYear() const {
  const host::SettingNames& names = host::Settings();
  if (auto year = settings_.ReadInteger(names.system_key, names.year)) return *year;
  return LocalNow().tm_year + 1900;
}

int TSystemArgument::GetSysMonth() const {
  const host::SettingNames& names = host::Settings();
  if (auto month = settings_.ReadInteger(names.system_key, names.month)) return *month;
  return LocalNow().tm_mon + 1;
}

TTaxCard::TTaxCard(void* /*owner*/, CTaxCardMode mode, CTaxCardType type,
                   host::HostSettings& settings)
    : CardMode(mode), CardType(type), settings_(settings) {}

int TTaxCard::GetTaxInfo() {
  const host::SettingNames& names = host::Settings();
  std::optional<AnsiString> code = settings_.ReadString(names.tax_card_key, names.holder_code);
  if (!code) {
    throw base::ExportFailure(
        platform::AnsiFromUtf8("无法取得税卡信息：设置“税卡”中没有“纳税人识别号”"),
        base::kTaxCardNoCode, {});
  }
  CardHolderCode = *code;
  CardHolderName = settings_.ReadString(names.tax_card_key, names.holder_name).value_or("");
  return 0;
}

}  // namespace Tolvane
