// The C settings exports under Wine's real registry, beside the C++ exports on
// the same keys: what one writes, the other reads.
#include <gtest/gtest.h>

#include <string>

#include "host_support.h"
#include "sbrep/regutil.h"
#include "sbrep/settings.h"

namespace host {
namespace {

using AS = System::AnsiString;

// The name is only text to the compiler, so nothing checks that it belongs to the target's type;
// each pair in SetUp has to be kept matched by hand.
template <typename T>
void Find(T& target, const char* name) {
  FARPROC address = GetProcAddress(Sbrep().handle, name);
  ASSERT_NE(address, nullptr) << "sbrep.dll exports no " << name;
  target = reinterpret_cast<T>(reinterpret_cast<void (*)()>(address));
}

// Published as the host's product key, so the empty product in the calls below resolves to it. It
// is deleted before and after each test.
const std::wstring kProductKey = L"SOFTWARE\\Orvantis\\SbrepTestC";

class SettingsCHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Find(put_string_, "SbrepRegistryPutString");
    Find(get_integer_, "SbrepRegistryGetInteger");
    Find(save_form_pos_, "SbrepSaveFormPos");
    Find(load_form_pos_, "SbrepLoadFormPos");
    Find(last_error_, "SbrepGetLastSettingsError");
    Find(cpp_get_string_, "_Z17RegistryGetStringN6System10AnsiStringES0_S0_S0_");
    Find(cpp_put_integer_, "_Z18RegistryPutIntegerN6System10AnsiStringES0_iS0_");
    Find(cpp_load_form_pos_, "_Z11LoadFormPosPN5Forms5TFormE");
    Find(set_host_product_key_, "SetHostProductKey");
    Find(read_string_, "SbrepRegistryReadString");
    Find(read_integer_, "SbrepRegistryReadInteger");
    Find(read_value_names_, "SbrepRegistryReadValueNames");
    // A failed Find returns only from itself. Stopping here keeps SetUp from calling through a
    // pointer that was not found.
    if (HasFatalFailure()) return;
    DeleteRegistryKey(kProductKey);
    set_host_product_key_(ToCp936(kProductKey).c_str());
  }
  void TearDown() override {
    // Reached even when SetUp gave up early, hence the check.
    if (set_host_product_key_) set_host_product_key_(nullptr);
    DeleteRegistryKey(kProductKey);
  }

  // decltype takes the signature from the header without referring to the function, so the host
  // needs no import library and follows a changed C declaration when rebuilt. The C++ exports
  // further down are spelled out by hand.
  decltype(&SbrepRegistryPutString) put_string_ = nullptr;
  decltype(&SbrepRegistryGetInteger) get_integer_ = nullptr;
  decltype(&SbrepSaveFormPos) save_form_pos_ = nullptr;
  decltype(&SbrepLoadFormPos) load_form_pos_ = nullptr;
  decltype(&SbrepGetLastSettingsError) last_error_ = nullptr;
  AS (*cpp_get_string_)(AS, AS, AS, AS) = nullptr;
  int (*cpp_put_integer_)(AS, AS, int, AS) = nullptr;
  AS (*cpp_load_form_pos_)(Forms::TForm*) = nullptr;
  void(__stdcall* set_host_product_key_)(const char*) = nullptr;
  decltype(&SbrepRegistryReadString) read_string_ = nullptr;
  decltype(&SbrepRegistryReadInteger) read_integer_ = nullptr;
  decltype(&SbrepRegistryReadValueNames) read_value_names_ = nullptr;
};

TEST_F(SettingsCHostTest, ValuesCrossBetweenTheCAndTheCppExports) {
  const std::string sub_key = ToCp936(L"税卡");
  const std::string name = ToCp936(L"纳税人名称");
  const std::string value = ToCp936(L"北京示例科技有限公司");
  // Starts as "x" so that the empty text expected below must have been written by the call: no
  // value existed before.
  char previous[8] = "x";
  size_t length = 99;
  EXPECT_EQ(put_string_(sub_key.c_str(), name.c_str(), value.c_str(), "", previous, sizeof previous,
                        &length),
            SBREP_OK);
  EXPECT_STREQ(previous, "");
  // Read straight from the registry first, so that the two exports cannot agree merely by sharing
  // the same mistake in the code page.
  EXPECT_EQ(ReadRegistryString(kProductKey + L"\\税卡", L"纳税人名称"), L"北京示例科技有限公司");
  EXPECT_EQ(cpp_get_string_(AS(sub_key), AS(name), "D", ""), AS(value));

  EXPECT_EQ(cpp_put_integer_("S", "n", 42, ""), 0);
  int number = 0;
  // Neither the starting 0 nor the default 7 is the expected number; 42 can come only from what
  // the C++ export stored.
  EXPECT_EQ(get_integer_("S", "n", 7, "", &number), SBREP_OK);
  EXPECT_EQ(number, 42);
}

TEST_F(SettingsCHostTest, FormPositionsCrossAndABadCoordinateIsAStatus) {
  const SbrepFormPosition place = {15, 25, 640, 480, 4, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  ASSERT_EQ(save_form_pos_("Main", &place, "Tab=2"), SBREP_OK);
  EXPECT_EQ(ReadRegistryString(kProductKey + L"\\窗体位置", L"Main"),
            L"Left=15,Top=25,Width=640,Height=480,Tab=2");
  Forms::TForm form;
  form.Name = "Main";
  // The C++ load uses up the four coordinates the C call wrote and returns only the caller's own
  // item.
  EXPECT_EQ(cpp_load_form_pos_(&form), AS("Tab=2"));
  EXPECT_EQ(form.Left, 15);
  EXPECT_EQ(form.Height, 480);

  // The C++ export would throw here, and nothing outside the DLL could catch it.
  SetRegistryString(kProductKey + L"\\窗体位置", L"Bad", L"Left=1,Top=2,Width=wide");
  // The failing load must leave this alone: position still has to be 4 afterwards, although the
  // Left and Top before the bad Width are good numbers.
  SbrepFormPosition loaded = {1, 2, 3, 4, 4, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  char extra[32];
  EXPECT_EQ(load_form_pos_("Bad", &loaded, extra, sizeof extra, nullptr), SBREP_ERROR_CONVERT);
  // The status says only that a conversion failed; the message must quote the text that could not
  // be read.
  EXPECT_NE(std::string(last_error_()).find("wide"), std::string::npos) << last_error_();
  EXPECT_EQ(loaded.left, 1);
  EXPECT_EQ(loaded.position, 4);
}

// The read-only calls on Wine's registry: the kind of what the registry holds,
// a Chinese value whole, and no key made by a read.
TEST_F(SettingsCHostTest, TheReadOnlyCallsReportTheKindAndCreateNoKey) {
  SetRegistryString(kProductKey + L"\\税卡", L"纳税人名称", L"北京示例科技有限公司");
  SetRegistryDword(kProductKey + L"\\系统参数", L"所属年度", 2026);
  // The blob is written with the registry API itself, as it needs the type REG_BINARY.
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, (kProductKey + L"\\B").c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const BYTE bytes[] = {1, 2, 3};
  ASSERT_EQ(RegSetValueExW(key, L"blob", 0, REG_BINARY, bytes, sizeof bytes), ERROR_SUCCESS);
  RegCloseKey(key);

  char buffer[64];
  size_t length = 0;
  // Not a kind that is expected below, so the first check fails if the call leaves it unset.
  int kind = -1;
  EXPECT_EQ(read_string_(ToCp936(L"税卡").c_str(), ToCp936(L"纳税人名称").c_str(), "", buffer,
                         sizeof buffer, &length, &kind),
            SBREP_OK);
  EXPECT_EQ(kind, SBREP_VALUE_STRING);
  EXPECT_EQ(FromCp936(buffer), L"北京示例科技有限公司");
  int number = 0;
  EXPECT_EQ(
      read_integer_(ToCp936(L"系统参数").c_str(), ToCp936(L"所属年度").c_str(), "", &number, &kind),
      SBREP_OK);
  EXPECT_EQ(kind, SBREP_VALUE_INTEGER);
  EXPECT_EQ(number, 2026);
  // A value that is neither text nor integer is no error: the call succeeds, reports the kind and
  // empties the buffer, which still held the name read above. The length may be null.
  EXPECT_EQ(read_string_("B", "blob", "", buffer, sizeof buffer, nullptr, &kind), SBREP_OK);
  EXPECT_EQ(kind, SBREP_VALUE_OTHER);
  EXPECT_STREQ(buffer, "");

  // A missing key is likewise reported through the kind, with SBREP_OK as the status. These calls
  // take no default, so the caller has to look at the kind before using the number.
  EXPECT_EQ(read_integer_("Nowhere\\Deeper", "v", "", &number, &kind), SBREP_OK);
  EXPECT_EQ(kind, SBREP_VALUE_MISSING);
  int count = -1;
  int found = -1;
  EXPECT_EQ(read_value_names_("Nowhere", "", buffer, sizeof buffer, nullptr, &count, &found),
            SBREP_OK);
  EXPECT_EQ(found, 0);
  // Nowhere is also the parent of the key asked for in the integer read, so this one probe shows
  // that neither read created anything.
  HKEY probe = nullptr;
  EXPECT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, (kProductKey + L"\\Nowhere").c_str(), 0, KEY_READ, &probe),
      ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace host
