/*
 * Runs the reg command in-process against a store in a temporary folder and checks its exit code,
 * its two output streams and what it leaves in the store. Values written through the command are
 * read back through the registry functions the rest of the suite uses, so the two sides must agree
 * on keys and types. The store path and the host product key are process-wide, so the fixture
 * resets both after each test. Usage errors are run without the fixture's helper, because it
 * appends an option of its own.
 */
#include "cli/reg_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/messages.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"
#include "sbrep/regutil.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;
using System::AnsiString;

// Test words are written in UTF-8, while the command and the registry functions take AnsiString,
// so non-ASCII literals pass through here.
AnsiString N(const std::string& utf8) { return platform::AnsiFromUtf8(utf8); }

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

class RegCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = (folder_ / "settings.db").string();
    // The messages below are checked in English, whatever the test run's locale.
    cli::SetLanguage(cli::Language::kEnglish);
  }
  // Both settings would otherwise carry over into the next test in the same process, and the store
  // path would name a folder of a finished test.
  void TearDown() override {
    SetHostProductKey(nullptr);
    platform::SetRegistryStorePath(AnsiString());
  }

  // `sbrep reg WORDS... --registry <the test's store>`
  Outcome Reg(std::vector<std::string> words) {
    // The option can follow the words because the parser takes options anywhere before "--". A
    // test that passes "--" through this helper would turn these two into positional words.
    words.push_back("--registry");
    words.push_back(store_);
    std::vector<AnsiString> args;
    for (const auto& word : words) args.push_back(N(word));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = cli::RunRegCommand(args);
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    return {code, out, err};
  }

  // Declared before `folder_`, whose initializer calls temp_.path(); members are initialized in
  // the order of declaration.
  sbrep::testing::TempDir temp_{"sbrep_regcmd_"};
  fs::path folder_ = temp_.path();
  std::string store_;
};

TEST_F(RegCommandTest, TaxCardValuesSetHereAreWhatTheExportsRead) {
  EXPECT_EQ(Reg({"put", "税卡", "纳税人名称", "某某 科技,有限公司"}).code, 0);
  EXPECT_EQ(Reg({"put", "税卡", "纳税人识别号", "91110000123456789X"}).code, 0);
  EXPECT_EQ(Reg({"put", "系统参数", "所属年度", "2024", "--integer"}).code, 0);
  // --integer may stand before the words too, and "-7" must arrive as a value rather than be taken
  // for an option.
  EXPECT_EQ(Reg({"put", "--integer", "系统参数", "所属月份", "-7"}).code, 0);
  EXPECT_EQ(Reg({"put", "数据接口", "命名空间", "http://example.org"}).code, 0);

  platform::SetRegistryStorePath(N(store_));
  // The fallback "D" differs from the stored text, so a value that was not found could not pass
  // for a match; the 0 in the integer reads does the same.
  EXPECT_EQ(RegistryGetString(N("税卡"), N("纳税人名称"), "D", ""), N("某某 科技,有限公司"));
  EXPECT_EQ(RegistryGetInteger(N("系统参数"), N("所属年度"), 0, ""), 2024);
  EXPECT_EQ(RegistryGetInteger(N("系统参数"), N("所属月份"), 0, ""), -7);
  EXPECT_EQ(RegistryGetString(N("数据接口"), N("命名空间"), "", ""), "http://example.org");

  const Outcome name = Reg({"get", "税卡", "纳税人名称"});
  EXPECT_EQ(name.code, 0);
  EXPECT_EQ(name.out, "某某 科技,有限公司\n");
  const Outcome year = Reg({"get", "系统参数", "所属年度", "--integer"});
  EXPECT_EQ(year.code, 0);
  EXPECT_EQ(year.out, "2024\n");
  const Outcome names = Reg({"names", "税卡"});
  EXPECT_EQ(names.code, 0);
  EXPECT_EQ(names.out, "纳税人名称\n纳税人识别号\n");
}

TEST_F(RegCommandTest, ProductsDefaultValueAndDelete) {
  // The empty NAME addresses the key's default value, and it must survive parsing as a word of its
  // own.
  EXPECT_EQ(Reg({"put", "路径", "", "C:\\App\\", "--product", "Other"}).code, 0);
  platform::SetRegistryStorePath(N(store_));
  // GetSetupDir drops the trailing backslash, while the command's get below prints the text
  // exactly as stored.
  EXPECT_EQ(GetSetupDir("Other"), "C:\\App");
  EXPECT_EQ(Reg({"get", "路径", "", "--product", "Other"}).out, "C:\\App\\\n");
  EXPECT_EQ(Reg({"get", "路径", ""}).code, 1);  // the default product has none
  // A product can also be given as a key path; reading with the same path must find the value.
  EXPECT_EQ(Reg({"put", "A", "v", "x", "--product", "SOFTWARE\\Else\\"}).code, 0);
  EXPECT_EQ(RegistryGetString("A", "v", "D", "SOFTWARE\\Else\\"), "x");

  SetHostProductKey("SOFTWARE\\Host\\Run");  // the tool follows a published key too
  EXPECT_EQ(Reg({"put", "A", "v", "host"}).code, 0);
  // Read with the host's key spelled out, which shows that a put without --product went under the
  // published key.
  EXPECT_EQ(RegistryGetString("A", "v", "D", "SOFTWARE\\Host\\Run\\"), "host");
  SetHostProductKey(nullptr);

  EXPECT_EQ(Reg({"delete", "路径", "", "--product", "Other"}).code, 0);
  const Outcome again = Reg({"delete", "路径", "", "--product", "Other"});
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("no value"), std::string::npos);
}

TEST_F(RegCommandTest, MissingAndMismatchedValuesExitOne) {
  // One value of each type under the same key, so that the cases below can ask for each in the
  // wrong form.
  Reg({"put", "K", "text", "abc"});
  Reg({"put", "K", "number", "5", "--integer"});
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"get", "K", "missing"}, "no value"},
      {{"get", "Nowhere", "v"}, "no key"},
      {{"get", "K", "number"}, "is no string"},
      {{"get", "K", "text", "--integer"}, "is no integer"},
      {{"names", "Nowhere"}, "no key"},
      {{"delete", "K", "missing"}, "no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words[0] + " " + c.words[1] + " " + c.words.back());
    const Outcome run = Reg(c.words);
    EXPECT_EQ(run.code, 1);
    // A failed run must leave standard output empty, so that a caller reading it never takes a
    // message for a value.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
  }
  // A get from the terminal creates no key.
  platform::SetRegistryStorePath(N(store_));
  // Looks at the store directly; the false keeps this check from creating the key it expects to be
  // absent.
  platform::TRegistry registry;
  EXPECT_FALSE(registry.OpenKey("SOFTWARE\\Orvantis\\Quillmark\\Nowhere", false));
}

// Calls the command directly instead of through Reg. In the last case --product has to be the
// final word: an appended "--registry" could be taken as its value. No store is named, which is
// harmless as each case is refused before a key is opened.
TEST_F(RegCommandTest, UsageErrorsExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"fetch", "K", "v"},
      {"get", "K"},
      {"get", "K", "v", "extra"},
      {"put", "K", "v"},
      {"names"},
      {"delete", "K", "v", "--integer"},
      {"get", "K", "v", "--colour"},
      {"put", "K", "v", "12x", "--integer"},
      {"put", "K", "v", "4294967296", "--integer"},
      {"get", "K", "v", "--product"},
  };
  for (const auto& words : cases) {
    std::vector<AnsiString> args;
    for (const auto& word : words) args.push_back(N(word));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = cli::RunRegCommand(args);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 2) << err;
    EXPECT_EQ(out, "");
    // A line of the usage text must follow every one of these errors, including the bad numbers,
    // which Put reports rather than the parser.
    EXPECT_NE(err.find("sbrep reg names SUBKEY"), std::string::npos) << err;
  }
}

}  // namespace
