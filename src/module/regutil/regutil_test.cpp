/*
 * Tests the C++ and C settings exports and the saved form positions against a real store file. The
 * fixture gives each test its own store path, and its helpers go to the registry directly, so that
 * what an export wrote or created is checked without the exports. Many tests run a table of cases,
 * where SCOPED_TRACE names the failing row. Failures are produced with a text file or a FIFO in
 * place of the store, or with database triggers that refuse writes.
 */
#include "sbrep/regutil.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/settings.h"
#include "sbrep/sysutils.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using platform::RegDataType;
using platform::TRegistry;
using System::AnsiString;

// The literals in this file are UTF-8, while the exports take narrow text; U goes the other way
// for comparing.
AnsiString N(const char* utf8) { return platform::AnsiFromUtf8(utf8); }
std::string U(const AnsiString& narrow) { return platform::Utf8FromAnsi(narrow.view()); }

constexpr const char* kQuillmark = "SOFTWARE\\Orvantis\\Quillmark\\";

// A store file of its own for every test, and no published product key.
class SettingsTest : public ::testing::Test {
 protected:
  // Only the path is set here. The file does not exist until something creates it, which lets a
  // test put a FIFO or a text file in its place first.
  void SetUp() override {
    store_ = folder_ / "registry.db";
    platform::SetRegistryStorePath(platform::AnsiFromUtf8(store_.string()));
  }
  // The product key and the store path outlive the fixture, so both are put back for the next
  // test.
  void TearDown() override {
    SetHostProductKey(nullptr);
    platform::SetRegistryStorePath(AnsiString());
  }

  // The value as the registry holds it afterwards, or what it says when it
  // holds none.
  static std::string Stored(const std::string& key_utf8, const std::string& name_utf8) {
    // The kind goes in front of the text, so the text 5 gives "string 5" and the integer 5 gives
    // "integer 5". The key is opened without creation, so a check never makes the key it looks
    // for.
    TRegistry registry;
    if (!registry.OpenKey(N(key_utf8.c_str()), false)) return "<no key>";
    const AnsiString name = N(name_utf8.c_str());
    switch (registry.GetDataType(name)) {
      case RegDataType::kNone:
        return "<none>";
      case RegDataType::kString:
        return "string " + U(registry.ReadString(name));
      case RegDataType::kExpandString:
        return "expand " + U(registry.ReadString(name));
      case RegDataType::kInteger:
        return "integer " + std::to_string(registry.ReadInteger(name));
      default:
        return "other";
    }
  }
  // Writes past the exports, creating the key path first. An empty `write` leaves just the key.
  static void Put(const std::string& key_utf8, const std::function<void(TRegistry&)>& write) {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(N(key_utf8.c_str()), true));
    write(registry);
  }
  static bool KeyExists(const std::string& key_utf8) {
    TRegistry registry;
    return registry.OpenKey(N(key_utf8.c_str()), false);
  }
  // Adds triggers to the store file that abort each insert into and update of the value table with
  // the message "disk refused". The table must exist already, so a test has to store something or
  // create a key before calling this. Reads still work, and the triggers stay for the rest of the
  // test.
  void RefuseWrites() {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(store_.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db,
                           "CREATE TRIGGER refuse_insert BEFORE INSERT ON registry_value BEGIN "
                           "SELECT RAISE(ABORT, 'disk refused'); END;"
                           "CREATE TRIGGER refuse_update BEFORE UPDATE ON registry_value BEGIN "
                           "SELECT RAISE(ABORT, 'disk refused'); END;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }

  // Declared before folder_, because members are initialized in order of declaration and folder_
  // takes its path from this one.
  sbrep::testing::TempDir temp_{"sbrep_settings_"};
  fs::path folder_ = temp_.path();
  fs::path store_;
};

// What each get and put gives for each kind of stored value.
TEST_F(SettingsTest, GetsAndPutsByStoredKind) {
  const std::string key = std::string(kQuillmark) + "A";
  // Four bytes, as many as a 32-bit integer has, yet the binary case expects the default 42: the
  // stored kind decides, not the size.
  const unsigned char bytes[] = {7, 0, 0, 0};
  struct Case {
    const char* stored;
    std::function<void(TRegistry&)> write;  // null: the value is missing
    std::string get_string;                 // default "D"
    int get_integer;                        // default 42
    std::string previous_string;
    int previous_integer;
  };
  // A missing value gives the empty text, while an integer or binary value gives the default "D".
  // Text is not converted to a number: "12" read as an integer gives 42. As the previous value,
  // whatever does not fit the type of the put counts as empty text or 0.
  const Case cases[] = {
      {"missing", nullptr, "", 42, "", 0},
      {"string", [](TRegistry& r) { r.WriteString("v", "text"); }, "text", 42, "text", 0},
      {"empty string", [](TRegistry& r) { r.WriteString("v", ""); }, "", 42, "", 0},
      {"number as text", [](TRegistry& r) { r.WriteString("v", "12"); }, "12", 42, "12", 0},
      {"expandable", [](TRegistry& r) { r.WriteExpandString("v", "%TEMP%\\x"); }, "%TEMP%\\x", 42,
       "%TEMP%\\x", 0},
      {"integer", [](TRegistry& r) { r.WriteInteger("v", -7); }, "D", -7, "", -7},
      {"binary", [&](TRegistry& r) { r.WriteBinaryData("v", bytes, sizeof bytes); }, "D", 42, "",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Each put replaces the value, so the case is set up again before the next one. Deleting first
    // removes what an earlier case left and is the whole setup of the missing case.
    const auto reset = [&] {
      Put(key, [&](TRegistry& r) {
        r.DeleteValue("v");
        if (c.write) c.write(r);
      });
    };
    reset();
    EXPECT_EQ(RegistryGetString("A", "v", "D", "").str(), c.get_string);
    // The same value asked for in other letter case, for both the key and the name.
    EXPECT_EQ(RegistryGetString("a", "V", "D", "").str(), c.get_string);
    EXPECT_EQ(RegistryGetInteger("A", "v", 42, ""), c.get_integer);
    EXPECT_EQ(RegistryPutString("A", "v", "new", "").str(), c.previous_string);
    // The put also changes the kind: whatever was stored before is now a string.
    EXPECT_EQ(Stored(key, "v"), "string new");
    reset();
    EXPECT_EQ(RegistryPutInteger("A", "v", 5, ""), c.previous_integer);
    EXPECT_EQ(Stored(key, "v"), "integer 5");
  }
}

TEST_F(SettingsTest, ProductKeyResolution) {
  // Published below as an address in Application->Tag, so it has to live until the tag is cleared.
  Forms::THostProductKey record;
  record.KeyPath = "SOFTWARE\\Host\\Run";
  struct Case {
    const char* product;
    bool published;
    const char* key;
  };
  // An empty product takes the published key, else the default product. A plain name goes below
  // the maker's key, and a path ending in a backslash is used as it stands; both ignore the
  // published key. So "Other" gives SOFTWARE\Orvantis\Other although a key is published.
  const Case cases[] = {
      {"", false, "SOFTWARE\\Orvantis\\Quillmark\\A\\B"},
      {"", true, "SOFTWARE\\Host\\Run\\A\\B"},
      {"Other", true, "SOFTWARE\\Orvantis\\Other\\A\\B"},
      {"SOFTWARE\\Other\\X\\", true, "SOFTWARE\\Other\\X\\A\\B"},
      {"发票", false, "SOFTWARE\\Orvantis\\发票\\A\\B"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Forms::Application->Tag = c.published ? reinterpret_cast<std::intptr_t>(&record) : 0;
    // A new name for each case, v1 to v5, so that no case can find a value an earlier one wrote.
    const AnsiString name = "v" + std::to_string(++n);
    RegistryPutString("A\\B", name, "here", N(c.product));
    EXPECT_EQ(Stored(c.key, name.str()), "string here");
    EXPECT_EQ(RegistryGetString("A\\B", name, "D", N(c.product)), "here");
  }
  // The tag must not keep the address of `record` once this function returns.
  Forms::Application->Tag = 0;
}

TEST_F(SettingsTest, AGetCreatesTheKeyPathLeftEmpty) {
  EXPECT_FALSE(KeyExists("SOFTWARE\\Orvantis\\Fresh\\New\\Key"));
  EXPECT_EQ(RegistryGetString("New\\Key", "v", "D", "Fresh"), "");  // the key now exists
  // The integer get creates its key as well, although it finds nothing and answers with the
  // default 3.
  EXPECT_EQ(RegistryGetInteger("New\\Other", "v", 3, "Fresh"), 3);
  EXPECT_TRUE(KeyExists("SOFTWARE\\Orvantis\\Fresh\\New\\Key"));
  EXPECT_TRUE(KeyExists("SOFTWARE\\Orvantis\\Fresh\\New\\Other"));
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey("SOFTWARE\\Orvantis\\Fresh\\New\\Key", false));
  Classes::TStringList names;
  registry.GetValueNames(names);
  // The key was created, but the default "D" was not stored in it.
  EXPECT_EQ(names.Count(), 0);
}

TEST_F(SettingsTest, DeleteValue) {
  const std::string key = std::string(kQuillmark) + "D";
  Put(key, [](TRegistry& r) {
    r.WriteString("gone", "x");
    // The empty name stands for the key's default value, which is deleted below like a named one.
    r.WriteInteger("", 1);
  });
  // GONE removes `gone`, since value names ignore letter case; a second delete finds nothing and
  // returns false.
  EXPECT_TRUE(RegistryDeleteValue("D", "GONE", ""));
  EXPECT_EQ(Stored(key, "gone"), "<none>");
  EXPECT_FALSE(RegistryDeleteValue("D", "gone", ""));
  EXPECT_FALSE(RegistryDeleteValue("D\\Missing", "gone", ""));
  EXPECT_TRUE(KeyExists(key + "\\Missing"));  // left behind, empty
  EXPECT_TRUE(RegistryDeleteValue("D", "", ""));
  EXPECT_EQ(Stored(key, ""), "<none>");
}

TEST_F(SettingsTest, SetupFolder) {
  const std::string key = std::string(kQuillmark) + "路径";
  struct Case {
    const char* stored;  // null: nothing stored
    const char* dir;
    const char* ini;     // GetSetupPath("a.ini")
    const char* rooted;  // GetSetupPath("\\a.ini")
  };
  const Case cases[] = {
      {"C:\\App\\", "C:\\App", "C:\\App\\a.ini", "C:\\App\\a.ini"},
      {"C:\\App", "C:\\App", "C:\\App\\a.ini", "C:\\App\\a.ini"},
      {"C:\\App\\\\", "C:\\App\\", "C:\\App\\\\a.ini", "C:\\App\\\\a.ini"},
      {"D:\\", "D:", "D:\\a.ini", "D:\\a.ini"},
      {"C:\\乗", "C:\\乗", "C:\\乗\\a.ini", "C:\\乗\\a.ini"},  // ends in byte 0x5C, no backslash
      {nullptr, "", "\\a.ini", "\\a.ini"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    // The folder is the default value of the key, hence the empty name. It is deleted first so
    // that the last case really has none.
    Put(key, [&](TRegistry& r) {
      r.DeleteValue("");
      if (c.stored) r.WriteString("", N(c.stored));
    });
    EXPECT_EQ(U(GetSetupDir("")), c.dir);
    EXPECT_EQ(U(GetSetupPath("a.ini", "")), c.ini);
    EXPECT_EQ(U(GetSetupPath("\\a.ini", "")), c.rooted);
    // An empty file name gives the folder itself, with no backslash added.
    EXPECT_EQ(U(GetSetupPath("", "")), c.dir);
  }
  // Another product, and a folder value of another kind.
  Put("SOFTWARE\\Orvantis\\Other\\路径", [](TRegistry& r) { r.WriteInteger("", 1); });
  // An integer is no folder text, so the read falls back to the empty default.
  EXPECT_EQ(GetSetupDir("Other"), "");
  Put("SOFTWARE\\Orvantis\\Third\\路径", [](TRegistry& r) { r.WriteString("", "E:\\T\\"); });
  EXPECT_EQ(GetSetupPath("b\\c.ini", "Third"), "E:\\T\\b\\c.ini");
}

TEST_F(SettingsTest, ValueNamesUseTheirOwnKeyPath) {
  Put("SOFTWARE\\Orvantis\\Other\\S", [](TRegistry& r) {
    r.WriteString("one", "1");
    r.WriteInteger(N("二"), 2);
    r.WriteString("", "default");
  });
  Put("SOFTWARE\\Orvantis\\S", [](TRegistry& r) { r.WriteString("maker level", "x"); });
  Put("SOFTWARE\\Host\\Run\\S", [](TRegistry& r) { r.WriteString("host", "x"); });
  // This export does not look at the published key, so the name "host" must not turn up in the
  // lists below.
  SetHostProductKey("SOFTWARE\\Host\\Run");

  Classes::TStringList names;
  // The list is replaced, not added to: this entry must be gone after the call.
  names.Add("stale");
  EXPECT_TRUE(RegistryGetValueNames("S", &names, "Other"));
  // The three names are expected in the order they were written, the default value with its empty
  // name among them.
  ASSERT_EQ(names.Count(), 3);
  EXPECT_EQ(names.Strings(0), "one");
  EXPECT_EQ(names.Strings(1), N("二"));
  EXPECT_EQ(names.Strings(2), "");
  // An empty product: the two backslashes separate like one, giving the maker's key.
  EXPECT_TRUE(RegistryGetValueNames("S", &names, ""));
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.Strings(0), "maker level");
  // A complete path is no complete path here: it is taken as a product name.
  EXPECT_TRUE(RegistryGetValueNames("S", &names, "SOFTWARE\\Host\\Run\\"));
  EXPECT_EQ(names.Count(), 0);
  EXPECT_TRUE(KeyExists("SOFTWARE\\Orvantis\\SOFTWARE\\Host\\Run\\S"));
  EXPECT_TRUE(RegistryGetValueNames("New", &names, "Other"));  // created, empty
  EXPECT_EQ(names.Count(), 0);
  EXPECT_FALSE(RegistryGetValueNames("S", nullptr, "Other"));
}

// A store that cannot be opened, and a path that is invalid, give the no-key
// result of every export and write nothing.
TEST_F(SettingsTest, NoKeyResults) {
  struct Case {
    const char* what;
    bool break_store;
    const char* product;
  };
  // The text file stays in place of the store from its case on, so that case has to come last.
  const Case cases[] = {
      {"invalid path", false, "\\\\"},
      {"text file as store", true, "Other"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The temporary stream closes at the end of the statement, so the text is in the file before
    // the exports open it.
    if (c.break_store) std::ofstream(store_) << "not a store\n";
    const AnsiString product = c.product;
    EXPECT_EQ(RegistryGetString("A", "v", "D", product), "D");
    EXPECT_EQ(RegistryGetInteger("A", "v", 42, product), 42);
    EXPECT_EQ(RegistryPutString("A", "v", "new", product), "");
    EXPECT_EQ(RegistryGetString("A", "v", "D", product), "D");  // nothing was written
    EXPECT_EQ(RegistryPutInteger("A", "v", 5, product), 0);
    EXPECT_EQ(RegistryGetInteger("A", "v", 42, product), 42);
    EXPECT_FALSE(RegistryDeleteValue("A", "v", product));
    EXPECT_EQ(GetSetupDir(product), "");
    EXPECT_EQ(GetSetupPath("a.ini", product), "\\a.ini");
    Classes::TStringList names;
    names.Add("stale");
    // This export builds its path by a rule of its own, so the invalid product of the other case
    // is not tried on it. The list is emptied even when no key could be opened.
    if (c.break_store) {
      EXPECT_FALSE(RegistryGetValueNames("S", &names, product));
      EXPECT_EQ(names.Count(), 0);
    }
  }
  std::ifstream in(store_);
  // The file still holds its text, so no export replaced it with a new store.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a store\n");
}

TEST_F(SettingsTest, AFailedWriteReachesTheCaller) {
  Put(std::string(kQuillmark) + "W", [](TRegistry& r) { r.WriteString("v", "old"); });
  RefuseWrites();
  // Two puts go over an existing value, one of them with another kind, and one adds a new name, so
  // both a refused replacement and a refused addition are tried.
  for (const auto& put : std::vector<std::function<void()>>{
           [] { RegistryPutString("W", "v", "new", ""); },
           [] { RegistryPutInteger("W", "v", 1, ""); },
           [] { RegistryPutString("W", "fresh", "new", ""); },
       }) {
    try {
      put();
      // ADD_FAILURE lets the loop go on to the other puts, where FAIL would return from the test.
      ADD_FAILURE() << "no error";
    } catch (const Sysutils::ERegistryError& error) {
      EXPECT_NE(error.Message().str().find("disk refused"), std::string::npos) << error.what();
    }
  }
  EXPECT_EQ(RegistryGetString("W", "v", "D", ""), "old");
}

// ---- Form positions ----

constexpr const char* kPositions = "SOFTWARE\\Orvantis\\Quillmark\\窗体位置";

// The four places 1, 2, 3 and 4 differ from each other, so a field that was not restored, or got
// another's value, shows in a comparison. The position starts as poScreenCenter to make a change
// to poDesigned visible.
Forms::TForm MakeForm(const char* name, Forms::TFormBorderStyle border = Forms::bsSizeable) {
  Forms::TForm form;
  form.Name = N(name);
  form.Left = 1;
  form.Top = 2;
  form.Width = 3;
  form.Height = 4;
  form.Position = Forms::poScreenCenter;
  form.BorderStyle = border;
  return form;
}

// A form's place and position as one value, so that a test compares all five fields at once. The
// stream operator lets a failed comparison print them readably.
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

TEST_F(SettingsTest, SaveThenLoadAFormPosition) {
  Forms::TForm saved = MakeForm("MainForm");
  saved.Left = 10;
  saved.Top = 20;
  saved.Width = 300;
  saved.Height = 200;
  SaveFormPos(&saved, "Grid=1");
  EXPECT_EQ(Stored(kPositions, "MainForm"), "string Left=10,Top=20,Width=300,Height=200,Grid=1");

  struct Case {
    Forms::TFormBorderStyle border;
    Place place;
    std::string result;
  };
  // Width and height are restored for the two sizeable borders only. For the others the form keeps
  // 3 and 4, and the unused entries come back in the result in front of the extra text.
  const Case cases[] = {
      {Forms::bsSizeable, {10, 20, 300, 200, Forms::poDesigned}, "Grid=1"},
      {Forms::bsSizeToolWin, {10, 20, 300, 200, Forms::poDesigned}, "Grid=1"},
      {Forms::bsDialog, {10, 20, 3, 4, Forms::poDesigned}, "Width=300,Height=200,Grid=1"},
      {Forms::bsSingle, {10, 20, 3, 4, Forms::poDesigned}, "Width=300,Height=200,Grid=1"},
      {Forms::bsNone, {10, 20, 3, 4, Forms::poDesigned}, "Width=300,Height=200,Grid=1"},
      {Forms::bsToolWindow, {10, 20, 3, 4, Forms::poDesigned}, "Width=300,Height=200,Grid=1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.border);
    Forms::TForm form = MakeForm("mainform", c.border);  // names ignore letter case
    EXPECT_EQ(LoadFormPos(&form).str(), c.result);
    EXPECT_EQ(PlaceOf(form), c.place);
  }
}

TEST_F(SettingsTest, SaveFormPosCases) {
  struct Case {
    const char* what;
    int left, top;
    Forms::TWindowState state;
    const char* extra;
    std::string stored;
  };
  // The places and the extra text are stored as comma text. An entry with a comma, a blank or a
  // quote is put in quotes, and quotes within it are doubled: say "x" is stored as "say ""x""".
  // Negative coordinates are kept as they are.
  const Case cases[] = {
      {"no extra", 0, 0, Forms::wsNormal, "", "Left=0,Top=0,Width=3,Height=4"},
      {"minimized", 5, 6, Forms::wsMinimized, "", "Left=5,Top=6,Width=3,Height=4"},
      {"left monitor", -1280, -8, Forms::wsNormal, "", "Left=-1280,Top=-8,Width=3,Height=4"},
      {"comma and blank", 1, 2, Forms::wsNormal, "Cols=a, b",
       "Left=1,Top=2,Width=3,Height=4,\"Cols=a, b\""},
      {"quote", 1, 2, Forms::wsNormal, "say \"x\"",
       "Left=1,Top=2,Width=3,Height=4,\"say \"\"x\"\"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Forms::TForm form = MakeForm("F");
    form.Left = c.left;
    form.Top = c.top;
    form.WindowState = c.state;
    SaveFormPos(&form, c.extra);
    EXPECT_EQ(Stored(kPositions, "F"), "string " + c.stored);
  }
  // A maximized form stores nothing; the earlier save stays.
  Forms::TForm form = MakeForm("F");
  // If the maximized form were saved, this 99 would replace the Left=1 that the last case of the
  // table stored.
  form.Left = 99;
  form.WindowState = Forms::wsMaximized;
  SaveFormPos(&form, "x");
  EXPECT_EQ(Stored(kPositions, "F"), "string Left=1,Top=2,Width=3,Height=4,\"say \"\"x\"\"\"");
  // Without a form the call returns before it touches the store.
  SaveFormPos(nullptr, "x");
  // A form without a name uses the default value; a Chinese name its own value.
  Forms::TForm unnamed = MakeForm("");
  SaveFormPos(&unnamed, "");
  EXPECT_EQ(Stored(kPositions, ""), "string Left=1,Top=2,Width=3,Height=4");
  Forms::TForm chinese = MakeForm("开票窗体");
  SaveFormPos(&chinese, "");
  EXPECT_EQ(Stored(kPositions, "开票窗体"), "string Left=1,Top=2,Width=3,Height=4");
}

// Positions are saved with an empty product and so follow the published key. The default product's
// key is not even created.
TEST_F(SettingsTest, SavedPositionGoesToTheHostsProduct) {
  SetHostProductKey("SOFTWARE\\Host\\Run");
  Forms::TForm form = MakeForm("F");
  SaveFormPos(&form, "");
  EXPECT_EQ(Stored("SOFTWARE\\Host\\Run\\窗体位置", "F"), "string Left=1,Top=2,Width=3,Height=4");
  EXPECT_EQ(Stored(kPositions, "F"), "<no key>");
}

TEST_F(SettingsTest, LoadFormPosFromStoredTexts) {
  struct Case {
    const char* what;
    const char* stored;  // null: no value
    Place place;
    std::string result;
  };
  const Forms::TPosition kDesigned = Forms::poDesigned;
  const Forms::TPosition kCenter = Forms::poScreenCenter;
  // The position becomes poDesigned only when Left has a value, so Top=20 alone moves the form but
  // leaves poScreenCenter. An entry that is applied leaves the list. An empty one is skipped and
  // stays, as does the second of two with the same name: Left=5,Left=6 applies 5 and returns
  // Left=6.
  const Case cases[] = {
      {"never saved", nullptr, {1, 2, 3, 4, kCenter}, ""},
      {"empty text", "", {1, 2, 3, 4, kCenter}, ""},
      {"other order and case",
       "height=50,TOP=20,Width=40,left=10",
       {10, 20, 40, 50, kDesigned},
       ""},
      {"negative", "Left=-1280,Top=-8", {-1280, -8, 3, 4, kDesigned}, ""},
      {"top without left", "Top=20", {1, 20, 3, 4, kCenter}, ""},
      {"empty left", "Left=,Top=20", {1, 20, 3, 4, kCenter}, "Left="},
      {"first of two wins", "Left=5,Left=6", {5, 2, 3, 4, kDesigned}, "Left=6"},
      {"quoted extra", "Left=1,\"Cols=a, b\",Top=2", {1, 2, 3, 4, kDesigned}, "\"Cols=a, b\""},
      {"signs", "Left=+7,Top=-0", {7, 0, 3, 4, kDesigned}, ""},
      {"blank default", " ", {1, 2, 3, 4, kCenter}, ""},
      {"unknown entries kept in order", "X=1,Left=9,Y", {9, 2, 3, 4, kDesigned}, "X=1,Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Put(kPositions, [&](TRegistry& r) {
      // Without this, the "never saved" case could find a value that is already there.
      r.DeleteValue("F");
      if (c.stored) r.WriteString("F", c.stored);
    });
    Forms::TForm form = MakeForm("F");
    EXPECT_EQ(LoadFormPos(&form).str(), c.result);
    EXPECT_EQ(PlaceOf(form), c.place);
  }
  // A value of another kind restores nothing.
  Put(kPositions, [](TRegistry& r) { r.WriteInteger("F", 10); });
  Forms::TForm form = MakeForm("F");
  EXPECT_EQ(LoadFormPos(&form), "");
  EXPECT_EQ(PlaceOf(form), (Place{1, 2, 3, 4, kCenter}));
  EXPECT_EQ(LoadFormPos(nullptr), "");
}

TEST_F(SettingsTest, ACoordinateThatIsNoIntegerThrows) {
  struct Case {
    const char* stored;
    Place applied_before;
  };
  // The entries are applied in the order Left, Top, Width, Height, and what was set before the bad
  // one stays. With Left=10,Top=x the form has Left 10 and still Top 2. The position is set before
  // Left is converted, so Left=1.5 already leaves poDesigned. 3000000000 is made of digits only
  // but exceeds 2147483647, the largest 32-bit integer.
  const Case cases[] = {
      {"Left=10,Top=x", {10, 2, 3, 4, Forms::poDesigned}},
      {"Left=1.5", {1, 2, 3, 4, Forms::poDesigned}},
      {"Left=0x10", {1, 2, 3, 4, Forms::poDesigned}},
      {"Left=10,Top=20,Width=3000000000", {10, 20, 3, 4, Forms::poDesigned}},
      {"Left=10,Top=20,Width=30,Height=-", {10, 20, 30, 4, Forms::poDesigned}},
      {"Top=\"2 \"", {1, 2, 3, 4, Forms::poScreenCenter}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Put(kPositions, [&](TRegistry& r) { r.WriteString("F", c.stored); });
    Forms::TForm form = MakeForm("F");
    EXPECT_THROW(LoadFormPos(&form), Sysutils::EConvertError);
    EXPECT_EQ(PlaceOf(form), c.applied_before);
  }
}

TEST_F(SettingsTest, SaveFormPosWriteErrorReachesTheCaller) {
  // Writes no value but creates the key, and with it the store that RefuseWrites needs for its
  // triggers.
  Put(kPositions, [](TRegistry&) {});
  RefuseWrites();
  Forms::TForm form = MakeForm("F");
  EXPECT_THROW(SaveFormPos(&form, ""), Sysutils::ERegistryError);
}

// ---- The C settings exports (their main paths run in the C test program,
// natively and under Wine) ----

// The C function reads the key that rule 5 of settings.h gives for each form
// of the product argument; the C++ export keeps its fixed maker path (above).
TEST_F(SettingsTest, CValueNamesFollowTheProductRule) {
  // Each key that might be read holds one value with a name of its own, so the name that comes
  // back tells which key it was. "maker level" is expected in no case.
  Put("SOFTWARE\\Orvantis\\Other\\S", [](TRegistry& r) { r.WriteString("other", "x"); });
  Put("SOFTWARE\\Orvantis\\S", [](TRegistry& r) { r.WriteString("maker level", "x"); });
  Put("SOFTWARE\\Host\\Run\\S", [](TRegistry& r) { r.WriteString("host", "x"); });
  Put(std::string(kQuillmark) + "S", [](TRegistry& r) { r.WriteString("default product", "x"); });
  struct Case {
    const char* product;
    const char* published;  // the host's product key, or null
    const char* names;      // zero-separated
  };
  const Case cases[] = {
      {"", "SOFTWARE\\Host\\Run", "host"},
      {"", nullptr, "default product"},
      {"Other", "SOFTWARE\\Host\\Run", "other"},
      {"SOFTWARE\\Host\\Run\\", nullptr, "host"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.product) + " / " + (c.published ? c.published : "-"));
    // A null pointer takes back what an earlier case published.
    SetHostProductKey(c.published);
    char buffer[64];
    int count = 0;
    int opened = 0;
    ASSERT_EQ(
        SbrepRegistryGetValueNames("S", c.product, buffer, sizeof buffer, nullptr, &count, &opened),
        SBREP_OK);
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(count, 1);
    // The comparison ends at the first zero, which is enough because the count above is 1.
    EXPECT_STREQ(buffer, c.names);
  }
  SetHostProductKey(nullptr);
}

TEST_F(SettingsTest, WhatTheCExportsWriteTheCppExportsReadAndBack) {
  ASSERT_EQ(SbrepRegistryPutString("K", "text", "from C", "Other", nullptr, 0, nullptr), SBREP_OK);
  EXPECT_EQ(RegistryGetString("K", "text", "D", "Other"), "from C");
  // The previous value is given as 0, since `n` did not exist before.
  EXPECT_EQ(RegistryPutInteger("K", "n", -3, "Other"), 0);
  int value = 0;
  EXPECT_EQ(SbrepRegistryGetInteger("K", "n", 9, "Other", &value), SBREP_OK);
  EXPECT_EQ(value, -3);

  Forms::TForm form;
  form.Name = "Main";
  form.Left = -5;
  form.Top = 6;
  form.Width = 700;
  form.Height = 800;
  SaveFormPos(&form, "Tab=1");
  // The places start as 0, so the -5 and 800 checked below can only come from the load.
  SbrepFormPosition loaded = {0, 0, 0, 0, 4, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  char extra[16];
  size_t length = 0;
  EXPECT_EQ(SbrepLoadFormPos("Main", &loaded, extra, sizeof extra, &length), SBREP_OK);
  EXPECT_EQ(loaded.left, -5);
  EXPECT_EQ(loaded.height, 800);
  EXPECT_EQ(loaded.position, SBREP_POSITION_DESIGNED);
  EXPECT_STREQ(extra, "Tab=1");
  // The length of "Tab=1" without its closing zero.
  EXPECT_EQ(length, 5u);
}

TEST_F(SettingsTest, ARefusedWriteIsAStatusOfTheCExportsWithItsReason) {
  // Gives the refused writes a value to leave alone, and creates the store that RefuseWrites
  // needs.
  ASSERT_EQ(SbrepRegistryPutString("W", "v", "old", "", nullptr, 0, nullptr), SBREP_OK);

  RefuseWrites();

  const SbrepFormPosition place = {1, 2, 3, 4, 0, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  // Marks for the outputs: a refused put must leave both as they are and hand back no previous
  // value.
  char previous[16] = "unchanged";
  int previous_number = 5;
  const std::vector<std::function<int()>> writes = {
      [&] {
        return SbrepRegistryPutString("W", "v", "new", "", previous, sizeof previous, nullptr);
      },
      [&] { return SbrepRegistryPutInteger("W", "v", 1, "", &previous_number); },
      [&] { return SbrepSaveFormPos("F", &place, ""); },
  };
  for (std::size_t i = 0; i < writes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(writes[i](), SBREP_ERROR_WRITE);
    // The reason has to be read right after its call, because a later call that succeeds clears
    // it.
    EXPECT_NE(std::string(SbrepGetLastSettingsError()).find("disk refused"), std::string::npos)
        << SbrepGetLastSettingsError();
  }
  EXPECT_STREQ(previous, "unchanged");
  EXPECT_EQ(previous_number, 5);
  EXPECT_EQ(RegistryGetString("W", "v", "D", ""), "old");
  // The next call that succeeds clears the reason.
  int value = 0;
  // The stored value is a text, so the call falls back to the default 3, and that still counts as
  // success.
  EXPECT_EQ(SbrepRegistryGetInteger("W", "v", 3, "", &value), SBREP_OK);
  EXPECT_STREQ(SbrepGetLastSettingsError(), "");
}

// A store that cannot be read (here a FIFO in its place, which would block an
// open) is no absent value: the gets still give the caller's default with
// SBREP_OK, as their contract says, and say why; the calls that write report
// that nothing was written.
TEST_F(SettingsTest, AStoreThatCannotBeReadGivesTheDefaultsAndSaysWhy) {
  // Made before anything opens the store, as mkfifo fails when the path already exists.
  ASSERT_EQ(mkfifo(store_.c_str(), 0600), 0);
  char buffer[32] = "unchanged";
  int number = 0;
  // No result of a delete would be 7, so the check at the end shows whether the output was
  // written.
  int deleted = 7;
  SbrepFormPosition place = {1, 2, 3, 4, 0, SBREP_BORDER_SIZEABLE, SBREP_WINDOW_NORMAL};
  struct Case {
    const char* what;
    std::function<int()> call;
    int status;
  };
  const Case cases[] = {
      {"get string",
       [&] { return SbrepRegistryGetString("K", "v", "D", "", buffer, sizeof buffer, nullptr); },
       SBREP_OK},
      {"get integer", [&] { return SbrepRegistryGetInteger("K", "v", 42, "", &number); }, SBREP_OK},
      {"load form position", [&] { return SbrepLoadFormPos("F", &place, nullptr, 0, nullptr); },
       SBREP_OK},
      {"put string", [&] { return SbrepRegistryPutString("K", "v", "x", "", nullptr, 0, nullptr); },
       SBREP_ERROR_WRITE},
      {"put integer", [&] { return SbrepRegistryPutInteger("K", "v", 1, "", &number); },
       SBREP_ERROR_WRITE},
      {"delete", [&] { return SbrepRegistryDeleteValue("K", "v", "", &deleted); },
       SBREP_ERROR_WRITE},
      {"save form position", [&] { return SbrepSaveFormPos("F", &place, ""); }, SBREP_ERROR_WRITE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.call(), c.status);
    const std::string reason = U(SbrepGetLastSettingsError());
    // The reason must name the store file, followed by the words that it is not a regular file.
    EXPECT_NE(reason.find(store_.string() + "”不是普通文件"), std::string::npos) << reason;
  }
  EXPECT_STREQ(buffer, "D");
  EXPECT_EQ(deleted, 7);
  // The load returned SBREP_OK but had nothing to restore, so the caller's place is kept.
  EXPECT_EQ(place.left, 1);
  EXPECT_EQ(RegistryGetString("K", "v", "D", ""), "D");  // the C++ export, as documented
  // None of the calls, the writing ones included, replaced the FIFO with a store file.
  EXPECT_TRUE(fs::is_fifo(store_));
}

}  // namespace
