// The hostile-source corpus (tests/hostile) through sbrep.dll, in this one host
// process, as the suite's host would meet it: every source must leave the
// process alive. run.sh sets SBREP_CORPUS (the corpus folder with its list.txt)
// and SBREP_CORPUS_RESULTS (a folder for the outcomes); without them the test
// is skipped. The outcomes are compared with the native tool's by
// tests/hostile/corpus.py.
//
// results.tsv gets one line per source, written and flushed before the next
// source is tried, so that a crash shows which source caused it:
//   name <TAB> result <TAB> files written <TAB> GetLastExportError (UTF-8, one line)
// and a written file is copied to <name>.out beside it.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include "host_support.h"

namespace host {
namespace {

const std::wstring kProductKey = L"SOFTWARE\\Orvantis\\Quillmark";
const std::wstring kTaxCardKey = kProductKey + L"\\税卡";
const std::wstring kSystemKey = kProductKey + L"\\系统参数";

std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r' || c == '\t') c = ' ';
  }
  return text;
}

TEST(HostileCorpus, EverySourceLeavesTheHostAlive) {
  const std::wstring corpus = Environment(L"SBREP_CORPUS");
  const std::wstring results = Environment(L"SBREP_CORPUS_RESULTS");
  if (corpus.empty() || results.empty()) GTEST_SKIP() << "SBREP_CORPUS is not set";
  Sbrep();
  // The tax card the native tool is given on its command line.
  SetRegistryString(kTaxCardKey, L"纳税人名称", L"华信商贸有限公司");
  SetRegistryString(kTaxCardKey, L"纳税人识别号", L"91110105MA01K7XQ3B");
  SetRegistryDword(kSystemKey, L"所属年度", 2026);
  SetRegistryDword(kSystemKey, L"所属月份", 11);

  const std::optional<std::string> list = ReadFileBytes(corpus + L"\\list.txt");
  ASSERT_TRUE(list.has_value());
  std::ofstream out(std::filesystem::path(results) / "results.tsv", std::ios::binary);
  ASSERT_TRUE(out);
  TempFolder scratch;
  int count = 0;
  std::size_t start = 0;
  while (start < list->size()) {
    std::size_t end = list->find('\n', start);
    if (end == std::string::npos) end = list->size();
    const std::string name = list->substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;

    ClearFolder(scratch.path());
    const std::wstring source = corpus + L"\\" + FromUtf8(name);
    std::array<char, 96> buffer{};
    int result;
    {
      DialogDriver driver(scratch.path().wstring());
      result = Sbrep().set_sbrep_data(ToCp936(source).c_str(), 1, buffer.data());
    }
    const std::vector<std::wstring> written = ListFolder(scratch.path());
    if (written.size() == 1) {
      const std::optional<std::string> bytes = ReadFileBytes(scratch / written[0]);
      if (bytes) WriteFileBytes(results + L"\\" + FromUtf8(name) + L".out", *bytes);
    }
    out << name << '\t' << result << '\t' << written.size() << '\t'
        << OneLine(ToUtf8(LastExportError())) << '\n'
        << std::flush;
    ++count;
  }
  EXPECT_GT(count, 0);
  DeleteRegistryKey(kTaxCardKey);
  DeleteRegistryKey(kSystemKey);
}

}  // namespace
}  // namespace host
