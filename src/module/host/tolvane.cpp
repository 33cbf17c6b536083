#include "host/tolvane.h"

#include <ctime>
#include <utility>
#include <vector>

#include "base/export_failure.h"
#include "platform/text/text.h"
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

// To be called only while reading_together_ is above 0, since the cache is dropped when that count
// returns to 0. A pair with both values absent still counts as read; a read that throws leaves the
// cache empty, so the next call tries again.
const TSystemArgument::Period& TSystemArgument::PeriodReadTogetherNow() const {
  if (!period_read_) {
    const host::SettingNames& names = host::Settings();
    const std::vector<host::HostSettings::Value> values =
        settings_.ReadValues(names.system_key, {names.year, names.month});
    // The indexes follow the order of the names asked for: year, then month.
    period_read_ = Period{values[0].integer, values[1].integer};
  }
  return *period_read_;
}

int TSystemArgument::GetSysYear() const {
  const host::SettingNames& names = host::Settings();
  const std::optional<int> year = reading_together_ > 0
                                      ? PeriodReadTogetherNow().year
                                      : settings_.ReadInteger(names.system_key, names.year);
  if (year) return *year;
  // tm_year counts from 1900, so 2024 arrives as 124.
  return LocalNow().tm_year + 1900;
}

int TSystemArgument::GetSysMonth() const {
  const host::SettingNames& names = host::Settings();
  const std::optional<int> month = reading_together_ > 0
                                       ? PeriodReadTogetherNow().month
                                       : settings_.ReadInteger(names.system_key, names.month);
  if (month) return *month;
  // tm_mon runs from 0 to 11, so February arrives as 1 and leaves as 2.
  return LocalNow().tm_mon + 1;
}

TSystemArgument::PeriodReadTogether::PeriodReadTogether(const TSystemArgument& argument)
    : argument_(argument) {
  ++argument_.reading_together_;
}

TSystemArgument::PeriodReadTogether::~PeriodReadTogether() {
  // Objects may nest: with two alive, the end of one takes the count from 2 to 1 and keeps the
  // cache.
  if (--argument_.reading_together_ == 0) argument_.period_read_.reset();
}

TTaxCard::TTaxCard(void* /*owner*/, CTaxCardMode mode, CTaxCardType type,
                   host::HostSettings& settings)
    : CardMode(mode), CardType(type), settings_(settings) {}

int TTaxCard::GetTaxInfo() {
  const host::SettingNames& names = host::Settings();
  // Both values through one read: natively one transaction of the store.
  std::vector<host::HostSettings::Value> card =
      settings_.ReadValues(names.tax_card_key, {names.holder_code, names.holder_name});
  std::optional<AnsiString>& code = card[0].text;
  if (!code) {
    throw base::ExportFailure(
        platform::AnsiFromUtf8("无法取得税卡信息：设置“税卡”中没有“纳税人识别号”"),
        base::kTaxCardNoCode, {});
  }
  CardHolderCode = std::move(*code);
  HolderName = std::move(card[1].wide_text).value_or(u"");
  CardHolderName = platform::AnsiFromWide(HolderName);
  return 0;
}

}  // namespace Tolvane
