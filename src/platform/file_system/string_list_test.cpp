/*
 * Checks the string list's conversions with tables of cases: comma text, name=value look-up and
 * whole text split into lines. Lists are filled through Add and read back through Strings, so that
 * writing and reading comma text are checked apart before one test joins them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sbrep/classes.h"

namespace Classes {
namespace {

using Entries = std::vector<std::string>;

TStringList ListOf(const Entries& entries) {
  TStringList list;
  for (const auto& entry : entries) list.Add(System::AnsiString(entry));
  return list;
}

Entries EntriesOf(const TStrings& list) {
  Entries entries;
  for (int i = 0; i < list.Count(); ++i) entries.push_back(list.Strings(i).str());
  return entries;
}

// Makes control bytes visible in failure messages. The char is unsigned so that the bytes of
// Chinese characters, 0x80 and up, don't compare as below blank.
std::string Printable(const std::string& text) {
  std::string out;
  for (const unsigned char c : text) {
    out += c < ' ' ? "\\x" + std::to_string(c) : std::string(1, static_cast<char>(c));
  }
  return out;
}

TEST(CommaText, Writing) {
  struct Case {
    Entries entries;
    std::string text;
  };
  // A single empty entry is written as two quotes, since empty text already stands for an empty
  // list; two empty entries need only the comma between them. DEL lies above blank and stays
  // unquoted. The NUL case gives its lengths, as a plain literal would stop at the NUL.
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},
      {{"", ""}, ","},
      {{"a", ""}, "a,"},
      {{"Left=10", "Top=-20", "Grid=1"}, "Left=10,Top=-20,Grid=1"},
      {{"a b"}, "\"a b\""},
      {{"a,b", "c"}, "\"a,b\",c"},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"tab\there"}, "\"tab\there\""},
      {{std::string("nul\0", 4)}, std::string("\"nul\0\"", 6)},
      {{"del\x7f"}, "del\x7f"},
      {{"税卡", "a=b=c"}, "税卡,a=b=c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListOf(c.entries).GetCommaText().str(), c.text) << Printable(c.text);
  }
}

TEST(CommaText, Reading) {
  struct Case {
    std::string text;
    Entries entries;
  };
  // "a," ends in an empty entry but "a, " does not: the comma must be the very last byte to add
  // one. A closing quote ends its entry even without a comma, so "ab"cd gives two.
  const Case cases[] = {
      {"", {}},
      {" \t\r\n", {}},
      {"a,b", {"a", "b"}},
      {"a b\tc", {"a", "b", "c"}},  // a blank or control character ends an unquoted entry
      {"  a  ,  b  ", {"a", "b"}},
      {"a,,b", {"a", "", "b"}},
      {"a, ,b", {"a", "", "b"}},
      {",a", {"", "a"}},
      {"a,", {"a", ""}},
      {"a, ", {"a"}},
      {"\"\"", {""}},
      {"\"a, b\",c", {"a, b", "c"}},
      {"\"x\"\"y\"", {"x\"y"}},
      {"\"ab\"cd", {"ab", "cd"}},
      {"\"open, to the end", {"open, to the end"}},
      {"Left=10,Top=20,Width=300,Height=200,Grid=1",
       {"Left=10", "Top=20", "Width=300", "Height=200", "Grid=1"}},
      {"纳税人=某某,\"名 称\"", {"纳税人=某某", "名 称"}},
  };
  for (const Case& c : cases) {
    TStringList list;
    // An entry left from before shows that reading replaces the list rather than adding to it.
    list.Add("stale");
    list.SetCommaText(System::AnsiString(c.text));
    EXPECT_EQ(EntriesOf(list), c.entries) << Printable(c.text);
  }
}

TEST(CommaText, AwkwardEntriesComeBackUnchanged) {
  // The "\x01" literal is split from "ctl" because the hex escape would otherwise take in the c.
  const Entries lists[] = {
      {"Left=1", "a,b", " lead", "trail ", "q\"q", "",
       "\x01"
       "ctl",
       "中文,逗号", "\"\"", "x"},
      {""},
      {"", "a"},
      {"a", ""},
      {"", ""},
      {"\"", ",", " "},
      {"Grid=1, Sort=\"Name\""},
  };
  for (const Entries& entries : lists) {
    const System::AnsiString text = ListOf(entries).GetCommaText();
    TStringList back;
    back.SetCommaText(text);
    EXPECT_EQ(EntriesOf(back), entries) << Printable(text.str());
  }
}

TEST(NameValue, LookUp) {
  // "Left" and "left" match the same name, and the first, index 1, wins. "Top" has no equals sign,
  // so it has no name to find; "Name=a=b" splits at its first one only.
  const TStringList list =
      ListOf({"Top", "Left=10", "left=20", "=empty name", "Width=", "Name=a=b", "税卡=中"});
  struct Case {
    const char* name;
    int index;
    std::string value;
  };
  const Case cases[] = {
      {"Left", 1, "10"},     {"LEFT", 1, "10"},  {"Top", -1, ""},
      {"", 3, "empty name"}, {"Width", 4, ""},   {"Name", 5, "a=b"},
      {"税卡", 6, "中"},     {"Height", -1, ""}, {"Lef", -1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(list.IndexOfName(c.name), c.index);
    EXPECT_EQ(list.Values(c.name).str(), c.value);
  }
}

TEST(WholeText, EveryKindOfLineBreakEndsALineAndSavingWritesCrLf) {
  const struct {
    std::string text;
    Entries lines;
  } cases[] = {
      {"", {}},
      {"one", {"one"}},
      {"one\r\n", {"one"}},
      {"a\r\nb\rc\nd", {"a", "b", "c", "d"}},
      {"a\n\rb", {"a", "", "b"}},
      {"\r\n\r\n", {"", ""}},
      {"a\r", {"a"}},
  };
  for (const auto& c : cases) {
    TStringList list;
    list.Add("stale");
    list.SetText(System::AnsiString(c.text));
    EXPECT_EQ(EntriesOf(list), c.lines) << Printable(c.text);
    // Each line gets a CR LF, the last included, so "one" comes back as "one\r\n" and not as it
    // was read.
    std::string saved;
    for (const auto& line : c.lines) saved += line + "\r\n";
    EXPECT_EQ(list.GetText().str(), saved) << Printable(c.text);
  }
}

}  // namespace
}  // namespace Classes
