// Stand-ins for the host suite's base package: the system arguments, which give
// the tax period, and the tax card, which gives the enterprise's name and code.
// Both read the suite's settings (host/host_settings.h).
#pragma once

#include <optional>
#include <string>

#include "host/host_settings.h"
#include "sbrep/system.h"

namespace Tolvane {

using System::AnsiString;

using CTaxCardMode = unsigned char;
using CTaxCardType = int;

class TSystemArgument {
 public:
  // `owner` is unused (no owner); `system_name` is the suite's name, "Quillmark".
  TSystemArgument(void* owner, const AnsiString& system_name, host::HostSettings& settings);

  // The tax period: "所属年度" and "所属月份" of "系统参数", else the local
  // clock's year and month.
  int GetSysYear() const;
  int GetSysMonth() const;

  // While one lives, GetSysYear and GetSysMonth answer from one read of both
  // settings, made by the first of them: the year and month of one file name
  // come from one state of the settings, through one open key (natively one
  // transaction of the store). Outside one, each reads its setting anew.
  class PeriodReadTogether {
   public:
    explicit PeriodReadTogether(const TSystemArgument& argument);
    ~PeriodReadTogether();
    PeriodReadTogether(const PeriodReadTogether&) = delete;
    PeriodReadTogether& operator=(const PeriodReadTogether&) = delete;

   private:
    const TSystemArgument& argument_;
  };

  CTaxCardMode CardMode;
  AnsiString SystemName;

 private:
  struct Period {
    std::optional<int> year;
    std::optional<int> month;
  };
  // Both values, read at the first call within a PeriodReadTogether.
  const Period& PeriodReadTogetherNow() const;

  host::HostSettings& settings_;
  mutable int reading_together_ = 0;
  mutable std::optional<Period> period_read_;
};

class TTaxCard {
 public:
  TTaxCard(void* owner, CTaxCardMode mode, CTaxCardType type, host::HostSettings& settings);

  // Fills CardHolderName, HolderName and CardHolderCode from "税卡". Throws
  // Sysutils::Exception when the card has no "纳税人识别号".
  int GetTaxInfo();

  // The name as the host objects publish it: narrow text, where a character
  // the ANSI code page lacks is '?' (Windows).
  AnsiString CardHolderName;
  // The same name with every character of the setting: what the document gets.
  std::u16string HolderName;
  AnsiString CardHolderCode;
  CTaxCardMode CardMode;
  CTaxCardType CardType;

 private:
  host::HostSettings& settings_;
};

}  // namespace Tolvane
