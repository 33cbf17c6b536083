/*
 * Runs the tax period, the tax card and the namespace base against settings held in memory. Each
 * test changes the settings between calls on the same object, which shows what is read anew, what
 * is kept and what falls back to a default.
 */
#include "host/tolvane.h"

#include <gtest/gtest.h>

#include <ctime>

#include "host/host_settings_testing.h"
#include "sbrep/sysutils.h"

namespace {

using host::testing::MemorySettings;

TEST(TolvaneTest, TheTaxPeriodFallsBackToTheLocalClock) {
  MemorySettings settings;
  Tolvane::TSystemArgument system_argument(nullptr, "Quillmark", settings);
  const std::time_t now = std::time(nullptr);
  const std::tm local = *std::localtime(&now);
  EXPECT_EQ(system_argument.GetSysYear(), local.tm_year + 1900);
  EXPECT_EQ(system_argument.GetSysMonth(), local.tm_mon + 1);

  // The same object answers differently now, so outside a joint read no earlier answer is kept.
  settings.SetPeriod(2024, 2);
  EXPECT_EQ(system_argument.GetSysYear(), 2024);
  EXPECT_EQ(system_argument.GetSysMonth(), 2);
}

// Within a read together, year and month come from one read: a change after it
// shows only in the next one, and the values the settings lack still come
// from the clock.
TEST(TolvaneTest, ThePeriodReadTogetherIsOneRead) {
  MemorySettings settings;
  Tolvane::TSystemArgument system_argument(nullptr, "Quillmark", settings);
  settings.SetPeriod(2024, 2);
  {
    // The object needs a name: an unnamed temporary would end with its own statement, before the
    // getters run.
    const Tolvane::TSystemArgument::PeriodReadTogether together(system_argument);
    // Asking for the month reads the year as well. That is why the year below is still 2024 after
    // the change to 2025.
    EXPECT_EQ(system_argument.GetSysMonth(), 2);
    settings.SetPeriod(2025, 7);
    EXPECT_EQ(system_argument.GetSysYear(), 2024);
  }
  EXPECT_EQ(system_argument.GetSysYear(), 2025) << "outside, each reads anew";
  // Only the month is removed, so the month must come from the clock while the year stays 2025.
  settings.integers.erase({"系统参数", "所属月份"});
  const Tolvane::TSystemArgument::PeriodReadTogether together(system_argument);
  const std::time_t now = std::time(nullptr);
  EXPECT_EQ(system_argument.GetSysMonth(), std::localtime(&now)->tm_mon + 1);
  EXPECT_EQ(system_argument.GetSysYear(), 2025);
}

TEST(TolvaneTest, TheTaxCardNeedsItsCode) {
  MemorySettings settings;
  Tolvane::TSystemArgument system_argument(nullptr, "Quillmark", settings);
  Tolvane::TTaxCard card(nullptr, system_argument.CardMode, 5, settings);
  EXPECT_THROW(card.GetTaxInfo(), Sysutils::Exception);

  // Written directly instead of through SetTaxCard, so that the name stays absent and is not
  // merely empty.
  settings.strings[{"税卡", "纳税人识别号"}] = "123";
  card.GetTaxInfo();
  EXPECT_EQ(card.CardHolderCode, "123");
  EXPECT_EQ(card.CardHolderName, "") << "a card without a name has an empty one";
}

TEST(TolvaneTest, TheNamespaceBaseHasADefaultAndLosesATrailingSlash) {
  MemorySettings settings;
  EXPECT_EQ(host::ReadNamespaceBase(settings), u"http://schemas.accounting.org.cn");
  // An empty setting counts as an absent one and gives the default.
  settings.strings[{"数据接口", "命名空间"}] = "";
  EXPECT_EQ(host::ReadNamespaceBase(settings), u"http://schemas.accounting.org.cn");
  settings.strings[{"数据接口", "命名空间"}] = "https://example.org/";
  EXPECT_EQ(host::ReadNamespaceBase(settings), u"https://example.org");
}

}  // namespace
