// Filings for tests: small filings composed from rows, loaded with the
// platform's XML document model as the export run loads a source, and the
// expectations on the tables the readers fill.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/export_failure.h"
#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "source/filing_limit.h"
#include "source/statement_tables.h"

namespace source::testing {

// The reason (UTF-8) with which `read` fails, or nothing when it succeeds.
template <typename Read>
std::optional<std::string> FailureOf(Read&& read) {
  try {
    read();
    return std::nullopt;
  } catch (const base::ExportFailure& failure) {
    return platform::Utf8FromAnsi(failure.Message().view());
  }
}

inline std::unique_ptr<platform::XmlDocument> LoadFiling(std::string_view xml) {
  // One file per test, so that tests run in parallel processes never share it.
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(test->test_suite_name()) + "." + test->name();
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::string path = ::testing::TempDir() + "sbrep_filing_" + name + ".xml";
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << xml;
  }
  auto document =
      platform::XmlDocument::Load(platform::AnsiFromUtf8(path), source::kFilingSourceLimit);
  std::remove(path.c_str());  // the loaded model keeps nothing of the file
  return document;
}

// One row of four cells, in the form of the filing format.
inline std::string Row(std::string_view tag, std::string_view line, std::string_view name,
                       std::string_view first, std::string_view second) {
  std::string row = "<" + std::string(tag) + ">";
  row += "<HC>" + std::string(line) + "</HC><XMMC>" + std::string(name) + "</XMMC>";
  row += "<A>" + std::string(first) + "</A><B>" + std::string(second) + "</B>";
  return row + "</" + std::string(tag) + ">\n";
}

// The four cell values of a row as the reader must take them over.
using Cells = std::array<std::string, 4>;

// `count` distinct rows named from `label`, and the values they carry.
inline std::string Rows(std::string_view tag, std::string_view label, int count) {
  std::string rows;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    rows += Row(tag, n, std::string(label) + n, n + ".10", n + ".20");
  }
  return rows;
}
inline std::vector<Cells> RowCells(std::string_view label, int count) {
  std::vector<Cells> cells;
  for (int i = 1; i <= count; ++i) {
    const std::string n = std::to_string(i);
    cells.push_back({n, std::string(label) + n, n + ".10", n + ".20"});
  }
  return cells;
}
inline std::vector<Cells> Join(std::vector<Cells> a, const std::vector<Cells>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Slots 1.. of `table` hold `expected` in order; slot 0 and every later slot are empty.
template <int kRows>
void ExpectTable(const StatementTable<kRows>& table, const std::vector<Cells>& expected) {
  ASSERT_LE(static_cast<int>(expected.size()), kRows);
  for (int slot = 0; slot < StatementTable<kRows>::kSlots; ++slot) {
    Cells want;
    if (slot >= 1 && slot <= static_cast<int>(expected.size())) want = expected[slot - 1];
    const Cells got = {table.LineNumber[slot], table.ItemName[slot], table.YearStartAmount[slot],
                       table.PeriodEndAmount[slot]};
    for (int column = 0; column < 4; ++column) {
      EXPECT_EQ(got[column], want[column])
          << "slot " << slot << ", column " << column;
    }
  }
}

template <int kRows>
void ExpectTableEmpty(const StatementTable<kRows>& table) {
  ExpectTable(table, {});
}

// A small, valid filing: `income_rows` income statement rows, six supplement rows
// and `balance_items` balance sheet items, values "L<n>"/"项目<n>"/"<n>.00".
inline std::string SmallFiling(int income_rows = 16, int balance_items = 64,
                               const std::string& root = "DZSBB") {
  auto row = [](const std::string& tag, int n) {
    const std::string k = std::to_string(n);
    return "<" + tag + "><HC>" + k + "</HC><XM>项目" + k + "</XM><NC>" + k + ".00</NC><QM>" + k +
           "9.50</QM></" + tag + ">";
  };
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">\n";
  text +=
      "<SB_SYB><SB_SYB_JG>利润表</SB_SYB_JG><SB_SYB_BTXX><A>x</A><B>2026-11-30</B></SB_SYB_BTXX>";
  text += "<SB_SYB_MXXX>";
  for (int i = 1; i <= income_rows; ++i) text += row("SB_SYB_XM", i);
  text += "</SB_SYB_MXXX><SB_SYB_BCZL>";
  for (int i = 1; i <= 6; ++i) text += row("SB_SYB_XM", 100 + i);
  text += "</SB_SYB_BCZL></SB_SYB>\n";
  text += "<SB_ZCFZB><SB_ZCFZB_JG>资产负债表</SB_ZCFZB_JG>";
  text += "<SB_ZCFZB_BTXX><A>x</A><B>2026-11-30</B></SB_ZCFZB_BTXX><SB_ZCFZB_MXXX>";
  for (int i = 1; i <= balance_items; ++i) text += row("SB_ZCFZB_XM", 200 + i);
  text += "</SB_ZCFZB_MXXX></SB_ZCFZB>\n</" + root + ">\n";
  return text;
}

}  // namespace source::testing
