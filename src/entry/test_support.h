// Doubles and helpers for the tests of the statement export run.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>

#include "host/host_settings.h"
#include "platform/text.h"
#include "platform/user_interface.h"

namespace entry::testing {

// Answers the folder question from a script and records what it was asked.
class ScriptedUserInterface : public platform::UserInterface {
 public:
  std::optional<std::string> folder;  // nothing: the user cancels
  // Stays 0 when a run ends before the folder question, which lets a test tell an early failure
  // from a cancel.
  int folder_questions = 0;
  std::string last_instruction;       // as UTF-8
  std::vector<std::string> messages;  // as UTF-8

  bool ChooseFolder(const System::AnsiString& instruction, System::AnsiString& chosen) override {
    // The question is counted and its text recorded before the script is consulted, so a cancelled
    // question is recorded too. On a cancel `chosen` is left as the caller passed it.
    ++folder_questions;
    last_instruction = platform::Utf8FromAnsi(instruction.view());
    if (!folder) return false;
    chosen = platform::AnsiFromUtf8(*folder);
    return true;
  }
  void ShowInformation(const System::AnsiString& text) override {
    messages.push_back(platform::Utf8FromAnsi(text.view()));
  }
};

// Settings held in memory, keyed by UTF-8 sub-key and name.
class MemorySettings : public host::HostSettings {
 public:
  // Strings and integers are separate stores: after SetPeriod(2026, 11), ReadInteger finds 11
  // under the month's key, while ReadString with the same key still gives nullopt.
  std::map<std::pair<std::string, std::string>, std::string> strings;
  std::map<std::pair<std::string, std::string>, int> integers;

  void SetTaxCard(const std::string& name, const std::string& code) {
    strings[{"税卡", "纳税人名称"}] = name;
    strings[{"税卡", "纳税人识别号"}] = code;
  }
  void SetPeriod(int year, int month) {
    integers[{"系统参数", "所属年度"}] = year;
    integers[{"系统参数", "所属月份"}] = month;
  }

  std::optional<System::AnsiString> ReadString(const System::AnsiString& sub_key,
                                               const System::AnsiString& name) override {
    const auto found = strings.find(Key(sub_key, name));
    // An absent entry gives nullopt, but an entry set to an empty text is found and returned as an
    // empty string, so tests can tell the two apart.
    if (found == strings.end()) return std::nullopt;
    return platform::AnsiFromUtf8(found->second);
  }
  std::optional<int> ReadInteger(const System::AnsiString& sub_key,
                                 const System::AnsiString& name) override {
    const auto found = integers.find(Key(sub_key, name));
    if (found == integers.end()) return std::nullopt;
    return found->second;
  }

 private:
  // Brings the looked-up names back to UTF-8, the encoding of the map keys. Without this the
  // Chinese literals used by the setters would not match the AnsiString arguments.
  static std::pair<std::string, std::string> Key(const System::AnsiString& sub_key,
                                                 const System::AnsiString& name) {
    return {platform::Utf8FromAnsi(sub_key.view()), platform::Utf8FromAnsi(name.view())};
  }
};

// A fresh folder below the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "sbrep-test-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer. It also
    // creates the folder, which gives each instance its own.
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    // The overloads that take an error code are used so that a failed cleanup does not throw out
    // of the destructor.
    std::error_code ignored;
    // Owner rights come back first: in a folder that a test made read-only, remove_all could not
    // delete the entries.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const auto file = path_ / name;
    // Binary mode keeps line breaks as given. The temporary stream closes at the end of this
    // statement, so the file is complete before its path is returned.
    std::ofstream(file, std::ios::binary) << bytes;
    return file.string();
  }

 private:
  std::filesystem::path path_;
};

// A file that cannot be opened gives an empty string, just like an empty file, so a test that
// cares about the difference has to check for existence separately.
inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A small, valid filing: `income_rows` income statement rows, six supplement rows
// and `balance_items` balance sheet items, values "L<n>"/"项目<n>"/"<n>.00".
inline std::string SmallFiling(int income_rows = 16, int balance_items = 64,
                               const std::string& root = "DZSBB") {
  // For n = 3 the row holds HC 3, XM 项目3, NC 3.00 and QM 39.50, the 3 being put in front of
  // "9.50". The two amounts differ in each row, so swapped columns show up.
  auto row = [](const std::string& tag, int n) {
    const std::string k = std::to_string(n);
    return "<" + tag + "><HC>" + k + "</HC><XM>项目" + k + "</XM><NC>" + k + ".00</NC><QM>" + k +
           "9.50</QM></" + tag + ">";
  };
  // The same root name opens and closes the document, so a test can ask for another root and still
  // get well-formed XML.
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
  text +=
      "<SB_SYB><SB_SYB_JG>利润表</SB_SYB_JG><SB_SYB_BTXX><A>x</A><B>2026-11-30</B></SB_SYB_BTXX>";
  text += "<SB_SYB_MXXX>";
  for (int i = 1; i <= income_rows; ++i) text += row("SB_SYB_XM", i);
  text += "</SB_SYB_MXXX><SB_SYB_BCZL>";
  // Supplement rows count from 101 and balance sheet items from 201, so with the default counts a
  // value tells which section it was read from.
  for (int i = 1; i <= 6; ++i) text += row("SB_SYB_XM", 100 + i);
  text += "</SB_SYB_BCZL></SB_SYB>\n";
  text += "<SB_ZCFZB><SB_ZCFZB_JG>资产负债表</SB_ZCFZB_JG>";
  text += "<SB_ZCFZB_BTXX><A>x</A><B>2026-11-30</B></SB_ZCFZB_BTXX><SB_ZCFZB_MXXX>";
  for (int i = 1; i <= balance_items; ++i) text += row("SB_ZCFZB_XM", 200 + i);
  text += "</SB_ZCFZB_MXXX></SB_ZCFZB>\n</" + root + ">\n";
  return text;
}

}  // namespace entry::testing
