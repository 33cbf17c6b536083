// TRegistry's contract, held by both backends (the SQLite store natively,
// advapi32 on HKEY_LOCAL_MACHINE under Wine). Each test works below a key of
// its own; natively in a fresh store file as well. The store's own matters
// (its file, foreign files, processes at once) and what only Windows has are
// tested beside each backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "contract_support.h"
#include "platform/registry/registry.h"
#include "sbrep/sysutils.h"

namespace contract {
namespace {

using platform::RegDataType;
using platform::TRegistry;

// Tests build their paths with Key, so that none sees values another has written, even where all
// of them share one registry.
class RegistryContract : public ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    // Set before the test body opens its first TRegistry, and after the base's SetUp; the store
    // file lies in the scratch folder.
    platform::SetRegistryStorePath(PathIn("registry.db"));
    // Static, so it counts across the tests of one run: the first works below T1, the next below
    // T2.
    static int count = 0;
    root_ = "SOFTWARE\\SbrepContract\\T" + std::to_string(++count);
  }
  void TearDown() override {
    // Takes the path back before the fixture, and the scratch folder it owns, is destroyed.
    platform::SetRegistryStorePath(AnsiString());
    ScratchFolder::TearDown();
  }

  // A key below this test's own, `relative` in UTF-8.
  AnsiString Key(std::string_view relative) const {
    // Joined in UTF-8 and converted as a whole, so the root and the relative part are in the same
    // narrow text.
    return platform::AnsiFromUtf8(root_ + "\\" + std::string(relative));
  }

  // The names in UTF-8 byte order, since the order of GetValueNames is not part of what is tested.
  // The default value's name "" sorts first, Chinese names after ASCII ones.
  static std::vector<std::string> SortedNames(const TRegistry& registry) {
    Classes::TStringList names;
    registry.GetValueNames(names);
    std::vector<std::string> out;
    for (int i = 0; i < names.Count(); ++i) out.push_back(Utf8(names.Strings(i)));
    std::sort(out.begin(), out.end());
    return out;
  }

  // In UTF-8 and without a leading backslash; PathRules puts its own backslashes before it.
  std::string root_;
};

// For values and names that hold Chinese; plain ASCII literals are passed to the registry as they
// are.
AnsiString N(const char* utf8) { return platform::AnsiFromUtf8(utf8); }

// A value longer than any first guess at its size reads whole; the wide read
// gives the same characters, and refuses what the narrow read refuses.
TEST_F(RegistryContract, LongStringsReadWholeAndTheWideReadAgrees) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(Key("Long"), true));
  std::string long_text;
  // Each round adds two characters, a Chinese one and a digit: 40000 characters in all, which is
  // 80000 bytes in UTF-8 and as many in UTF-16.
  for (int i = 0; i < 20000; ++i) long_text += "税" + std::to_string(i % 10);
  registry.WriteString("long", N(long_text.c_str()));
  const std::vector<unsigned char> bytes(70000, 7);
  registry.WriteBinaryData("binary", bytes.data(), bytes.size());
  EXPECT_EQ(platform::Utf8FromAnsi(registry.ReadString("long").view()), long_text);
  EXPECT_EQ(registry.ReadWideString("long"), platform::WideFromUtf8(long_text));
  // A missing value reads as empty text, while a value of the wrong kind throws; a caller can tell
  // the two apart without asking for the kind.
  EXPECT_EQ(registry.ReadWideString("missing"), u"");
  EXPECT_THROW(registry.ReadWideString("binary"), Sysutils::ERegistryError);
}

TEST_F(RegistryContract, ValueKindsAndWhatEachReadGives) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(Key("Kinds"), true));
  registry.WriteString("plain", N("文本"));
  registry.WriteExpandString("expand", "%SystemRoot%\\x");
  // The length of 5 carries the inner NUL into the write; the table below expects the read to stop
  // there and give "ab".
  registry.WriteString("nul", AnsiString(std::string("ab\0cd", 5)));
  registry.WriteString("empty", "");
  registry.WriteInteger("number", -5);
  const unsigned char bytes[] = {1, 2, 3};
  registry.WriteBinaryData("binary", bytes, sizeof bytes);
  // A null pointer is accepted with length 0, and the value then exists as binary data rather than
  // counting as missing.
  registry.WriteBinaryData("empty binary", nullptr, 0);

  struct Case {
    const char* name;
    RegDataType kind;
    std::optional<std::string> string;  // nothing: ReadString throws
    std::optional<int> integer;         // nothing: ReadInteger throws
  };
  // PLAIN finds the value written as plain, since value names ignore letter case. The expand
  // string comes back with %SystemRoot% unexpanded. A missing value gives "" as a string but
  // throws as an integer, as there is no number that could stand for nothing.
  const Case cases[] = {
      {"plain", RegDataType::kString, "文本", std::nullopt},
      {"PLAIN", RegDataType::kString, "文本", std::nullopt},
      {"expand", RegDataType::kExpandString, "%SystemRoot%\\x", std::nullopt},
      {"nul", RegDataType::kString, "ab", std::nullopt},
      {"empty", RegDataType::kString, "", std::nullopt},
      {"number", RegDataType::kInteger, std::nullopt, -5},
      {"binary", RegDataType::kBinary, std::nullopt, std::nullopt},
      {"empty binary", RegDataType::kBinary, std::nullopt, std::nullopt},
      {"missing", RegDataType::kNone, "", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(registry.GetDataType(c.name), c.kind);
    // kNone is the answer for a value that does not exist, so the two calls have to agree.
    EXPECT_EQ(registry.ValueExists(c.name), c.kind != RegDataType::kNone);
    if (c.string) {
      EXPECT_EQ(Utf8(registry.ReadString(c.name)), *c.string);
    } else {
      EXPECT_THROW(registry.ReadString(c.name), Sysutils::ERegistryError);
    }
    if (c.integer) {
      EXPECT_EQ(registry.ReadInteger(c.name), *c.integer);
    } else {
      EXPECT_THROW(registry.ReadInteger(c.name), Sysutils::ERegistryError);
    }
  }
  // Read together, each value gives what its own reads give.
  std::vector<AnsiString> names;
  for (const Case& c : cases) names.push_back(c.name);
  const std::vector<TRegistry::Value> values = registry.ReadValues(names);
  // Fatal on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(values.size(), names.size());
  // The answers come in the order of the names asked for, missing ones included. Where the single
  // reads throw, the joint read does not: it gives empty text or no integer, and the kind tells
  // why.
  for (std::size_t i = 0; i < names.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    EXPECT_EQ(values[i].kind, c.kind);
    EXPECT_EQ(platform::Utf8FromWide(values[i].text), c.string.value_or(""));
    EXPECT_EQ(values[i].integer, c.integer);
  }
  // A write replaces a value of any kind.
  registry.WriteInteger("plain", 3);
  // The kind changes along with the data: plain was a string until this write.
  EXPECT_EQ(registry.GetDataType("plain"), RegDataType::kInteger);
}

TEST_F(RegistryContract, KeyNamesIgnoreLetterCase) {
  {
    // This object is gone at the end of the block, so the look below starts from a new one and has
    // to find what was stored.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key("Maker\\Product"), true));
    registry.WriteString("Value", "first");
  }
  TRegistry registry;
  // With false nothing is created, so success means that the existing key was found.
  ASSERT_TRUE(registry.OpenKey(Key("MAKER\\product"), false));
  EXPECT_EQ(Utf8(registry.ReadString("VALUE")), "first");
}

TEST_F(RegistryContract, PathRules) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key("A\\\\B\\"), true));
    registry.WriteString("where", "A\\B");
  }
  struct Case {
    std::string path;
    bool opens;
  };
  // One leading backslash is accepted, two are refused. Doubled ones further in or at the end are
  // skipped, so the third path leads to A\B as well. A\C was not created and does not open.
  const Case cases[] = {
      {root_ + "\\A\\B", true},       {"\\" + root_ + "\\a\\b", true},
      {root_ + "\\\\A\\B\\\\", true}, {"\\\\" + root_ + "\\A\\B", false},
      {root_ + "\\A\\C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    TRegistry registry;
    EXPECT_EQ(registry.OpenKey(AnsiString(c.path), false), c.opens);
    // A refused opening on a new object leaves it without a current key.
    EXPECT_EQ(registry.HasCurrentKey(), c.opens);
    if (c.opens) {
      EXPECT_EQ(Utf8(registry.ReadString("where")), "A\\B");
    }
  }
  TRegistry registry;
  // Asking for creation does not get around the rule on two leading backslashes.
  EXPECT_FALSE(registry.OpenKey(AnsiString("\\\\" + root_ + "\\New"), true));
  // The limit is on one level's name: 255 characters pass, 256 are refused.
  EXPECT_TRUE(registry.OpenKey(Key(std::string(255, 'k')), true));
  EXPECT_FALSE(registry.OpenKey(Key(std::string(256, 'k')), true));
  // 乗 ends in the byte 0x5C in the narrow code page of both builds: still one
  // level, found again by its name.
  const AnsiString tricky = Key("乗");
  // Guards the case itself: if the narrow text did not end in this byte, the checks below would
  // prove nothing about it.
  ASSERT_EQ(tricky.str().back(), '\\');
  ASSERT_TRUE(registry.OpenKey(tricky, true));
  registry.WriteString("", "x");
  // Splitting the path byte by byte would take the second half of 乗 for a separator and open a key
  // under a broken name.
  ASSERT_TRUE(registry.OpenKey(Key("乗"), false));
  EXPECT_EQ(Utf8(registry.ReadString("")), "x");
}

TEST_F(RegistryContract, DefaultValueDeleteAndListing) {
  TRegistry registry;
  ASSERT_TRUE(registry.OpenKey(Key("路径"), true));
  // A new key lists nothing; the default value shows up, as "", once it has been written.
  EXPECT_EQ(SortedNames(registry), std::vector<std::string>{});
  registry.WriteString("zeta", "z");
  // The trailing backslash belongs to the data and stays; the path rules apply to key names alone.
  registry.WriteString("", "C:\\App\\");
  registry.WriteInteger(N("二"), 2);
  EXPECT_EQ(Utf8(registry.ReadString("")), "C:\\App\\");
  EXPECT_EQ(SortedNames(registry), (std::vector<std::string>{"", "zeta", "二"}));
  // The result says whether a value was removed: ZETA removes zeta, so the second call finds
  // nothing.
  EXPECT_TRUE(registry.DeleteValue("ZETA"));
  EXPECT_FALSE(registry.DeleteValue("zeta"));
  EXPECT_TRUE(registry.DeleteValue(""));
  EXPECT_EQ(SortedNames(registry), std::vector<std::string>{"二"});
}

TEST_F(RegistryContract, ReadOnlyOpeningReadsButNeitherCreatesNorWrites) {
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(Key("Settings"), true));
    registry.WriteInteger("year", 2026);
  }
  TRegistry registry;
  EXPECT_FALSE(registry.OpenKeyReadOnly(Key("Missing")));
  // Opened without creation, so this fails unless the read-only opening left the key behind.
  EXPECT_FALSE(registry.OpenKey(Key("Missing"), false)) << "the read-only look created it";
  ASSERT_TRUE(registry.OpenKeyReadOnly(Key("Settings")));
  EXPECT_EQ(registry.ReadInteger("year"), 2026);
  // A refused write throws, whereas a refused delete returns false; the last read shows that
  // neither changed the value.
  EXPECT_THROW(registry.WriteInteger("year", 2027), Sysutils::ERegistryError);
  EXPECT_FALSE(registry.DeleteValue("year"));
  EXPECT_EQ(registry.ReadInteger("year"), 2026);
}

TEST_F(RegistryContract, WithoutAnOpenKeyNothingIsReadOrWritten) {
  TRegistry registry;
  EXPECT_FALSE(registry.HasCurrentKey());
  EXPECT_EQ(registry.GetDataType("x"), RegDataType::kNone);
  EXPECT_THROW(registry.WriteString("x", "y"), Sysutils::ERegistryError);
  // The joint read throws without a key, unlike GetDataType, which answers kNone as for a missing
  // value.
  EXPECT_THROW(registry.ReadValues({"x"}), Sysutils::ERegistryError);
  EXPECT_FALSE(registry.DeleteValue("x"));
  Classes::TStringList names;
  // An entry put there beforehand shows that GetValueNames empties the list even when there is no
  // key to read from.
  names.Add("left over");
  registry.GetValueNames(names);
  EXPECT_EQ(names.Count(), 0);
}

}  // namespace
}  // namespace contract
