// The settings exports as another module of the suite meets them: sbrep.dll
// loaded by name, each export found by its decorated name, Wine's real
// registry underneath. The cases are those the native tests run against the
// settings store, so that both backends are held to the same answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host_support.h"

// The module's public headers give the types that cross the exports; the host
// uses only their inline parts and finds everything else in the DLL.
#if __has_include("sbrep/regutil.h")
#include "sbrep/regutil.h"
// Set only when the header was found. The rest of the file depends on it: without the header a
// single skipped test is compiled in place of the whole suite.
#define SBREP_HAVE_PUBLIC_HEADERS 1
#endif

namespace host {
namespace {

#ifdef SBREP_HAVE_PUBLIC_HEADERS

using AS = System::AnsiString;

// Each pointer repeats by hand the signature of the export it is filled with. GetProcAddress knows
// nothing of types, so a wrong parameter here compiles and then corrupts the call. The strings run
// sub key, value name, value or default, product, as in get_string("A", "v", "D", "").
struct Exports {
  AS (*get_string)(AS, AS, AS, AS);
  int (*get_integer)(AS, AS, int, AS);
  AS (*setup_dir)(AS);
  AS (*setup_path)(AS, AS);
  bool (*value_names)(AS, Classes::TStrings*, AS);
  AS (*put_string)(AS, AS, AS, AS);
  int (*put_integer)(AS, AS, int, AS);
  bool (*delete_value)(AS, AS, AS);
  AS (*load_form_pos)(Forms::TForm*);
  void (*save_form_pos)(Forms::TForm*, AS);
  void(__stdcall* set_host_product_key)(const char*);
  // Called as a free function with the object as its first argument, which is how __thiscall takes
  // it; a plain pointer would use the wrong convention.
  int(__thiscall* add)(Classes::TStrings*, const AS&);  // TStrings::Add, a member
};

// Returns nothing and fills a reference because ASSERT_NE can stand only in a void function. A
// missing export ends this call alone and leaves the target as it was, so callers have to ask
// HasFatalFailure before using the pointers.
template <typename T>
void Find(T& target, const char* name) {
  FARPROC address = GetProcAddress(Sbrep().handle, name);
  ASSERT_NE(address, nullptr) << "sbrep.dll exports no " << name;
  // The detour through void (*)() keeps GCC's -Wcast-function-type quiet about the change of
  // signature.
  target = reinterpret_cast<T>(reinterpret_cast<void (*)()>(address));
}

// The decorated names carry the parameter types (S0_ repeats AnsiString, i is int), so an export
// whose parameters change is no longer found under its old name. The return type is not part of
// them: a change there goes unnoticed here, and the pointer type in Exports has to follow it by
// hand.
void FindAll(Exports& e) {
  Find(e.get_string, "_Z17RegistryGetStringN6System10AnsiStringES0_S0_S0_");
  Find(e.get_integer, "_Z18RegistryGetIntegerN6System10AnsiStringES0_iS0_");
  Find(e.setup_dir, "_Z11GetSetupDirN6System10AnsiStringE");
  Find(e.setup_path, "_Z12GetSetupPathN6System10AnsiStringES0_");
  Find(e.value_names, "_Z21RegistryGetValueNamesN6System10AnsiStringEPN7Classes8TStringsES0_");
  Find(e.put_string, "_Z17RegistryPutStringN6System10AnsiStringES0_S0_S0_");
  Find(e.put_integer, "_Z18RegistryPutIntegerN6System10AnsiStringES0_iS0_");
  Find(e.delete_value, "_Z19RegistryDeleteValueN6System10AnsiStringES0_S0_");
  Find(e.load_form_pos, "_Z11LoadFormPosPN5Forms5TFormE");
  Find(e.save_form_pos, "_Z11SaveFormPosPN5Forms5TFormEN6System10AnsiStringE");
  Find(e.set_host_product_key, "SetHostProductKey");
  Find(e.add, "_ZN7Classes8TStrings3AddERKN6System10AnsiStringE");
}

// Narrow text in the host's code page (936).
AS A(const std::wstring& text) { return AS(ToCp936(text)); }
std::wstring W(const AS& text) { return FromCp936(text.str()); }

// The host publishes its own product key, so that the tests stay out of the
// real product's settings; the keys they make go in TearDown.
const std::wstring kRun = L"SOFTWARE\\SbrepTest\\Run";
// CleanUp deletes these keys before and after each test. The last is the parent of kRun and of the
// full-path product in ProductKeyResolution. A test that uses another product has to add its key
// here or delete it itself.
const std::wstring kOwnProducts[] = {
    L"SOFTWARE\\Orvantis\\SbrepTestOther", L"SOFTWARE\\Orvantis\\SbrepTestFresh",
    L"SOFTWARE\\Orvantis\\SbrepTestNames", L"SOFTWARE\\Orvantis\\发票测试", L"SOFTWARE\\SbrepTest"};

class RegutilHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FindAll(e_);
    // A fatal failure inside FindAll does not leave SetUp, so without this return the call below
    // could go through a null pointer.
    if (HasFatalFailure()) return;
    CleanUp();
    e_.set_host_product_key(ToCp936(kRun).c_str());
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when this pointer may still be null. Passing null
    // withdraws the published key, which would otherwise stay set in the DLL for later tests of
    // the process.
    if (e_.set_host_product_key) e_.set_host_product_key(nullptr);
    CleanUp();
  }
  static void CleanUp() {
    for (const auto& key : kOwnProducts) DeleteRegistryKey(key);
  }

  // The value as the registry holds it.
  static std::wstring Stored(const std::wstring& key, const std::wstring& name) {
    // The answer names the kind as well as the content, "string 新" or "integer 5", so that one
    // comparison also proves the type a put stored.
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return L"<no key>";
    }
    DWORD type = 0;
    // A value of more than 4096 bytes is not cut short: the query fails and the answer is "<error
    // 234>", ERROR_MORE_DATA.
    std::vector<BYTE> data(4096);
    DWORD size = static_cast<DWORD>(data.size());
    const LSTATUS status =
        RegQueryValueExW(handle, name.c_str(), nullptr, &type, data.data(), &size);
    RegCloseKey(handle);
    if (status == ERROR_FILE_NOT_FOUND) return L"<none>";
    if (status != ERROR_SUCCESS) return L"<error " + std::to_wstring(status) + L">";
    if (type == REG_SZ) {
      // The size is in bytes and a wchar_t here has two, hence the half. The text ends at its
      // first NUL; the zero-filled buffer supplies one when a shorter value was stored without it.
      return L"string " +
             std::wstring(reinterpret_cast<const wchar_t*>(data.data())).substr(0, size / 2);
    }
    if (type == REG_DWORD)
      return L"integer " + std::to_wstring(*reinterpret_cast<int*>(data.data()));
    // REG_EXPAND_SZ lands here too, so the expandable row below passes only if the put rewrote the
    // value as plain REG_SZ.
    return L"other";
  }
  // Stores exact bytes under any type and creates the key if need be. The size is in bytes and,
  // for text, includes the terminator. ASSERT_EQ leaves only this helper; the calling test goes
  // on.
  static void SetRaw(const std::wstring& key, const std::wstring& name, DWORD type,
                     const void* data, DWORD size) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &handle, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(handle, name.c_str(), 0, type, static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
  }
  // Opens without creating, so asking does not change the answer. Any failure to open counts as
  // absence, not just a missing key.
  static bool KeyExists(const std::wstring& key) {
    HKEY handle = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) {
      return false;
    }
    RegCloseKey(handle);
    return true;
  }

  // The braces null every pointer, which the check in TearDown relies on.
  Exports e_{};
};

TEST_F(RegutilHostTest, GetsAndPutsByStoredKind) {
  const std::wstring key = kRun + L"\\A";
  const DWORD seven = static_cast<DWORD>(-7);
  const unsigned char bytes[] = {7, 0, 0, 0};
  const wchar_t expand[] = L"%TEMP%\\x";
  // sizeof gives 12 bytes: five characters and the closing NUL. The registry keeps them all, while
  // the exports are expected to stop at "ab".
  const wchar_t with_nul[] = L"ab\0cd";
  struct Case {
    const char* stored;
    std::function<void()> write;  // null: the value is missing
    // The two gets treat their defaults differently. A missing value reads as an empty string, not
    // "D", yet as the integer 42; "D" comes back only when a value of a non-text kind is there.
    std::wstring get_string;      // default "D"
    int get_integer;              // default 42
    // What a put returns: the old value if it was of the kind being put, otherwise "" or 0. Over
    // the stored integer -7, put_string returns "" and put_integer returns -7.
    std::wstring previous_string;
    int previous_integer;
  };
  const Case cases[] = {
      {"missing", nullptr, L"", 42, L"", 0},
      {"string", [&] { SetRegistryString(key, L"v", L"文本"); }, L"文本", 42, L"文本", 0},
      {"empty string", [&] { SetRegistryString(key, L"v", L""); }, L"", 42, L"", 0},
      {"ends at NUL", [&] { SetRaw(key, L"v", REG_SZ, with_nul, sizeof with_nul); }, L"ab", 42,
       L"ab", 0},
      {"expandable", [&] { SetRaw(key, L"v", REG_EXPAND_SZ, expand, sizeof expand); }, L"%TEMP%\\x",
       42, L"%TEMP%\\x", 0},
      {"integer", [&] { SetRaw(key, L"v", REG_DWORD, &seven, 4); }, L"D", -7, L"", -7},
      {"binary", [&] { SetRaw(key, L"v", REG_BINARY, bytes, sizeof bytes); }, L"D", 42, L"", 0},
      {"multi string", [&] { SetRaw(key, L"v", REG_MULTI_SZ, L"a\0b\0", 10); }, L"D", 42, L"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Brings back the row's starting state. It runs again before the second put, which would
    // otherwise find the "新" just stored and return 0 even in the integer row.
    const auto reset = [&] {
      DeleteRegistryValue(key, L"v");
      if (c.write) c.write();
    };
    reset();
    EXPECT_EQ(W(e_.get_string("A", "v", "D", "")), c.get_string);
    // Registry key and value names ignore case, so "a" and "V" must reach the same value.
    EXPECT_EQ(W(e_.get_string("a", "V", "D", "")), c.get_string);
    EXPECT_EQ(e_.get_integer("A", "v", 42, ""), c.get_integer);
    EXPECT_EQ(W(e_.put_string("A", "v", A(L"新"), "")), c.previous_string);
    EXPECT_EQ(Stored(key, L"v"), L"string 新");
    reset();
    EXPECT_EQ(e_.put_integer("A", "v", 5, ""), c.previous_integer);
    EXPECT_EQ(Stored(key, L"v"), L"integer 5");
  }
}

TEST_F(RegutilHostTest, ProductKeyResolution) {
  struct Case {
    std::wstring product;
    bool published;
    std::wstring key;
  };
  // An empty product means the published key, a bare name goes below SOFTWARE\Orvantis, and a name
  // with backslashes is a path from the root of HKEY_LOCAL_MACHINE, whose trailing backslash adds
  // no empty level. The last row shows that a bare name needs no published key.
  const Case cases[] = {
      {L"", true, kRun + L"\\A\\B"},
      {L"SbrepTestOther", true, L"SOFTWARE\\Orvantis\\SbrepTestOther\\A\\B"},
      {L"SOFTWARE\\SbrepTest\\X\\", true, L"SOFTWARE\\SbrepTest\\X\\A\\B"},
      {L"发票测试", false, L"SOFTWARE\\Orvantis\\发票测试\\A\\B"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.key));
    e_.set_host_product_key(c.published ? ToCp936(kRun).c_str() : nullptr);
    // A fresh name for each row, v1 to v4, so that no row can pass on a value left by an earlier
    // one.
    const std::wstring name = L"v" + std::to_wstring(++n);
    e_.put_string("A\\B", A(name), "here", A(c.product));
    EXPECT_EQ(Stored(c.key, name), L"string here");
    EXPECT_EQ(e_.get_string("A\\B", A(name), "D", A(c.product)), "here");
  }
  // Nothing published: the suite's default product key.
  e_.set_host_product_key(nullptr);
  const std::wstring key = L"SOFTWARE\\Orvantis\\Quillmark\\SbrepTestDefault";
  e_.put_integer("SbrepTestDefault", "v", 3, "");
  EXPECT_EQ(Stored(key, L"v"), L"integer 3");
  // CleanUp does not cover this key, which lies under the default product. The check above is an
  // EXPECT, so the deletion runs even when it fails.
  DeleteRegistryKey(key);
}

TEST_F(RegutilHostTest, AGetCreatesTheKeyPathLeftEmpty) {
  const std::wstring key = L"SOFTWARE\\Orvantis\\SbrepTestFresh\\New\\Key";
  EXPECT_FALSE(KeyExists(key));
  // The default "D" is not returned: by the time the value is looked up the key exists, and a
  // missing value in an existing key reads as empty.
  EXPECT_EQ(e_.get_string("New\\Key", "v", "D", "SbrepTestFresh"), "");
  EXPECT_TRUE(KeyExists(key));
  EXPECT_FALSE(e_.delete_value("New\\Key", "v", "SbrepTestFresh"));
  EXPECT_TRUE(KeyExists(key));
}

TEST_F(RegutilHostTest, DeleteValue) {
  const std::wstring key = kRun + L"\\D";
  SetRegistryString(key, L"gone", L"x");
  // The empty name is the key's default value. It is stored as an integer here, so the delete
  // below must work whatever the kind.
  SetRegistryDword(key, L"", 1);
  EXPECT_TRUE(e_.delete_value("D", "GONE", ""));
  EXPECT_EQ(Stored(key, L"gone"), L"<none>");
  EXPECT_FALSE(e_.delete_value("D", "gone", ""));
  EXPECT_TRUE(e_.delete_value("D", "", ""));
  EXPECT_EQ(Stored(key, L""), L"<none>");
}

TEST_F(RegutilHostTest, SetupFolder) {
  const std::wstring key = kRun + L"\\路径";
  struct Case {
    const wchar_t* stored;  // null: nothing stored
    std::wstring dir, ini, rooted;
  };
  // One trailing backslash is dropped from the folder, and a path then puts one between folder and
  // file unless the file brings its own. "C:\App\\" therefore gives the folder "C:\App\" and the
  // path "C:\App\\a.ini". The 乗 row fails if the last byte is tested without regard to double-byte
  // characters. With nothing stored the path is "\a.ini".
  const Case cases[] = {
      {L"C:\\App\\", L"C:\\App", L"C:\\App\\a.ini", L"C:\\App\\a.ini"},
      {L"C:\\App\\\\", L"C:\\App\\", L"C:\\App\\\\a.ini", L"C:\\App\\\\a.ini"},
      {L"D:\\", L"D:", L"D:\\a.ini", L"D:\\a.ini"},
      {L"C:\\乗", L"C:\\乗", L"C:\\乗\\a.ini", L"C:\\乗\\a.ini"},  // 0x5C is its second byte
      {nullptr, L"", L"\\a.ini", L"\\a.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.dir));
    // Without this the last row, which stores nothing, would read the folder of the row before.
    DeleteRegistryValue(key, L"");
    if (c.stored) SetRegistryString(key, L"", c.stored);
    EXPECT_EQ(W(e_.setup_dir("")), c.dir);
    EXPECT_EQ(W(e_.setup_path("a.ini", "")), c.ini);
    EXPECT_EQ(W(e_.setup_path("\\a.ini", "")), c.rooted);
    // An empty file name gives the folder alone, with no backslash added.
    EXPECT_EQ(W(e_.setup_path("", "")), c.dir);
  }
}

TEST_F(RegutilHostTest, ValueNamesUseTheirOwnKeyPath) {
  const std::wstring key = L"SOFTWARE\\Orvantis\\SbrepTestOther\\S";
  SetRegistryString(key, L"one", L"1");
  SetRegistryDword(key, L"二", 2);
  SetRegistryString(key, L"", L"default");
  // Placed directly below SOFTWARE\Orvantis because value_names does not use the published key for
  // an empty product. The sub key "SbrepTestNames" is then looked up there, not under kRun as the
  // gets and puts would do.
  SetRegistryString(L"SOFTWARE\\Orvantis\\SbrepTestNames", L"maker level", L"x");

  Classes::TStringList names;
  // An entry from before the call, to show that a listing replaces the content of the list and
  // does not add to it.
  e_.add(&names, "stale");
  ASSERT_EQ(names.Count(), 1);
  EXPECT_TRUE(e_.value_names("S", &names, "SbrepTestOther"));
  std::vector<std::wstring> listed;
  for (int i = 0; i < names.Count(); ++i) listed.push_back(W(names.Strings(i)));
  std::sort(listed.begin(), listed.end());  // the registry's own order
  EXPECT_EQ(listed, (std::vector<std::wstring>{L"", L"one", L"二"}));
  // An empty product: the two backslashes in a row separate like one.
  EXPECT_TRUE(e_.value_names("SbrepTestNames", &names, ""));
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.Strings(0), "maker level");
  EXPECT_FALSE(e_.value_names("S", nullptr, "SbrepTestOther"));
  // A key that cannot be opened: false, and the list emptied.
  e_.add(&names, "stale");
  // A registry key name holds at most 255 characters, so 256 make the open fail on any machine.
  EXPECT_FALSE(e_.value_names(AS(std::string(256, 'k')), &names, "SbrepTestOther"));
  EXPECT_EQ(names.Count(), 0);
}

// Paths that the registry refuses give the no-key result of every export.
TEST_F(RegutilHostTest, NoKeyResults) {
  // The first is two backslashes, the second a path with a level of 256 characters, one over the
  // registry's limit.
  const AS kProducts[] = {"\\\\", AS("SOFTWARE\\SbrepTest\\" + std::string(256, 'k') + "\\")};
  for (const AS& product : kProducts) {
    SCOPED_TRACE(product.str().substr(0, 24));
    EXPECT_EQ(e_.get_string("A", "v", "D", product), "D");
    EXPECT_EQ(e_.get_integer("A", "v", 42, product), 42);
    EXPECT_EQ(e_.put_string("A", "v", "new", product), "");
    EXPECT_EQ(e_.put_integer("A", "v", 5, product), 0);
    EXPECT_FALSE(e_.delete_value("A", "v", product));
    EXPECT_EQ(e_.setup_dir(product), "");
    EXPECT_EQ(e_.setup_path("a.ini", product), "\\a.ini");
  }
  // Had the product of bare backslashes been reduced to nothing, the puts above would have created
  // this key at the root of HKEY_LOCAL_MACHINE.
  EXPECT_FALSE(KeyExists(L"A"));
}

// A failed write and a stored coordinate that is no integer reach a C++ caller
// as Sysutils exceptions (the native tests show both). Across this boundary they
// cannot: the DLL and the host each link their own static copy of the unwinder,
// so an exception thrown in the DLL finds no handler in the host's frames and
// ends the process. A host module sharing the module's runtime catches them.
TEST_F(RegutilHostTest, ExceptionsDoNotCrossIntoAHostWithItsOwnRuntime) {
  GTEST_SKIP() << "a write error (value name over 16383 characters) and a coordinate such as "
                  "Left=x throw out of the DLL, which ends a host with its own runtime";
}

// ---- Form positions ----

Forms::TForm MakeForm(const std::wstring& name,
                      Forms::TFormBorderStyle border = Forms::bsSizeable) {
  Forms::TForm form;
  form.Name = A(name);
  // Four different numbers, so that a field left alone or filled from the wrong item shows in the
  // comparison.
  form.Left = 1;
  form.Top = 2;
  form.Width = 3;
  form.Height = 4;
  // Differs from poDesigned, which a load sets when it places the form, so the change can be seen.
  form.Position = Forms::poScreenCenter;
  form.BorderStyle = border;
  return form;
}

struct Place {
  int left, top, width, height;
  Forms::TPosition position;
  friend bool operator==(const Place&, const Place&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Place& p) {
    return out << p.left << "," << p.top << "," << p.width << "," << p.height << " pos "
               << p.position;
  }
};
Place PlaceOf(const Forms::TForm& form) {
  return {form.Left, form.Top, form.Width, form.Height, form.Position};
}

TEST_F(RegutilHostTest, SaveThenLoadAFormPosition) {
  const std::wstring key = kRun + L"\\窗体位置";
  Forms::TForm saved = MakeForm(L"开票窗体");
  saved.Left = 10;
  saved.Top = 20;
  saved.Width = 300;
  saved.Height = 200;
  e_.save_form_pos(&saved, "Grid=1");
  EXPECT_EQ(Stored(key, L"开票窗体"), L"string Left=10,Top=20,Width=300,Height=200,Grid=1");
  saved.WindowState = Forms::wsMaximized;
  // Changed so that a save of the maximized form would show as Left=99 in the stored text.
  saved.Left = 99;
  e_.save_form_pos(&saved, "");  // stores nothing
  EXPECT_EQ(Stored(key, L"开票窗体"), L"string Left=10,Top=20,Width=300,Height=200,Grid=1");

  struct Case {
    Forms::TFormBorderStyle border;
    Place place;
    std::string result;
  };
  // Only the sizeable borders take the stored size. The dialog is moved but keeps its 3 by 4, and
  // the unused Width and Height come back in the result ahead of the caller's own text.
  const Case cases[] = {
      {Forms::bsSizeable, {10, 20, 300, 200, Forms::poDesigned}, "Grid=1"},
      {Forms::bsSizeToolWin, {10, 20, 300, 200, Forms::poDesigned}, "Grid=1"},
      {Forms::bsDialog, {10, 20, 3, 4, Forms::poDesigned}, "Width=300,Height=200,Grid=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.border);
    Forms::TForm form = MakeForm(L"开票窗体", c.border);
    EXPECT_EQ(e_.load_form_pos(&form).str(), c.result);
    EXPECT_EQ(PlaceOf(form), c.place);
  }

  Forms::TForm quoted = MakeForm(L"F");
  quoted.Left = -1280;
  // The comma and the space would split this text on loading, so it is stored, and handed back, as
  // one quoted item.
  e_.save_form_pos(&quoted, "Cols=a, b");
  EXPECT_EQ(Stored(key, L"F"), L"string Left=-1280,Top=2,Width=3,Height=4,\"Cols=a, b\"");
  Forms::TForm loaded = MakeForm(L"f");
  loaded.Left = 0;
  EXPECT_EQ(e_.load_form_pos(&loaded), "\"Cols=a, b\"");
  EXPECT_EQ(loaded.Left, -1280);
}

TEST_F(RegutilHostTest, LoadFormPosFromStoredTexts) {
  const std::wstring key = kRun + L"\\窗体位置";
  const Forms::TPosition kDesigned = Forms::poDesigned;
  const Forms::TPosition kCenter = Forms::poScreenCenter;
  struct Case {
    const wchar_t* stored;  // null: no value
    Place place;
    std::string result;
  };
  // Items are matched in any order and case; those used are taken out and the rest returned. The
  // position becomes poDesigned in the rows where Left has a number: Top=20 alone moves the form
  // but leaves it centred. "Left=" without a number is not used and stays in the result.
  const Case cases[] = {
      {nullptr, {1, 2, 3, 4, kCenter}, ""},
      {L"height=50,TOP=20,Width=40,left=10", {10, 20, 40, 50, kDesigned}, ""},
      {L"Top=20", {1, 20, 3, 4, kCenter}, ""},
      {L"Left=,Top=20", {1, 20, 3, 4, kCenter}, "Left="},
      {L"X=1,Left=9,Y", {9, 2, 3, 4, kDesigned}, "X=1,Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? ToUtf8(c.stored) : "none");
    DeleteRegistryValue(key, L"F");
    if (c.stored) SetRegistryString(key, L"F", c.stored);
    Forms::TForm form = MakeForm(L"F");
    EXPECT_EQ(e_.load_form_pos(&form).str(), c.result);
    EXPECT_EQ(PlaceOf(form), c.place);
  }
}

#else

// A plain TEST, since the fixture class of this name is compiled only in the other branch.
TEST(RegutilHostTest, NeedsTheModulesPublicHeaders) {
  GTEST_SKIP() << "include/ is not on the include path of sbrep_wine_host_tests";
}

#endif

}  // namespace
}  // namespace host
