/*
 * Loads a document and turns it into statements ready to be shown as tables, choosing the route by
 * the name of the root element. A filing-data source goes through the source readers, and their
 * tables are then laid out in the writer's record order. A monthly statements file is already in
 * record form, so its child elements are copied in document order. Both routes give the balance
 * sheet first, then the income statement and its supplement, and a failure on either ends in an
 * exception instead of a partial list.
 */
#include "cli/shown_statements.h"

#include <memory>
#include <utility>

#include "cli/messages.h"
#include "entry/filing_source.h"
#include "platform/text/text.h"
#include "platform/xml/xml_document.h"
#include "sbrep/sysutils.h"
#include "source/filing_reader.h"
#include "source/statement_tables.h"
#include "writer/balance_sheet_layout.h"

namespace cli {
namespace {

using platform::AnsiFromUtf8;

constexpr std::u16string_view kSourceRoot = u"DZSBB";
constexpr std::u16string_view kStatementsRoot = u"月度财务报表";

constexpr std::string_view kBalanceSheetTitle = "资产负债表";
constexpr std::string_view kIncomeStatementTitle = "利润表";
constexpr std::string_view kSupplementTitle = "利润表补充资料";

// Whether the record at `index` (from 0) among the balance sheet's records is
// a section heading.
bool IsHeadingAt(std::size_t index) {
  // A file may hold more records than the layout has; those past its end count as plain items.
  return index < writer::kBalanceSheetRecords.size() && writer::kBalanceSheetRecords[index].heading;
}

// `slot` indexes the table's columns directly, with no shift, so callers pass the table's own row
// number.
template <int kRows>
ShownRecord DataRecord(const source::StatementTable<kRows>& table, int slot) {
  using platform::WideFromUtf8;
  return {false, WideFromUtf8(table.ItemName[slot]), WideFromUtf8(table.LineNumber[slot]),
          WideFromUtf8(table.YearStartAmount[slot]), WideFromUtf8(table.PeriodEndAmount[slot])};
}

// ---- From a filing-data source: the readers' tables, laid out as the writer does ----

ShownStatement BalanceSheetFromSource(const source::BalanceSheetRead& read) {
  ShownStatement shown{kBalanceSheetTitle, true, platform::WideFromUtf8(read.header.ReportDate),
                       {}};
  // The layout sets the order: a heading takes only its label, while other records fetch their
  // values from the table row named by `record.row`.
  for (const writer::BalanceSheetRecord& record : writer::kBalanceSheetRecords) {
    if (record.heading) {
      shown.records.push_back({true, platform::WideFromUtf8(record.heading->label), {}, {}, {}});
    } else {
      shown.records.push_back(DataRecord(read.table, record.row));
    }
  }
  return shown;
}

// The writer decides a record's kind by its position alone: positions up to
// kIncomeRowCount are income statement records, the rest supplement records,
// however the source divided its rows.
std::vector<ShownStatement> IncomeStatementFromSource(const source::IncomeStatementRead& read) {
  const std::u16string report_date = platform::WideFromUtf8(read.header.ReportDate);
  ShownStatement income{kIncomeStatementTitle, true, report_date, {}};
  ShownStatement supplement{kSupplementTitle, false, report_date, {}};
  // Positions start at 1 and include kIncomeTableRows, so slot 0 is never shown.
  for (int position = 1; position <= source::kIncomeTableRows; ++position) {
    if (position <= source::kIncomeRowCount) {
      income.records.push_back(DataRecord(read.table, position));
    } else {
      supplement.records.push_back(DataRecord(read.table, position));
      supplement.records.back().line_number.clear();  // never written for the supplement
    }
  }
  return {std::move(income), std::move(supplement)};
}

// ---- From a monthly statements file: its records as they stand ----

std::u16string ChildText(const platform::XmlNode& record, std::u16string_view name) {
  return record.FindChild(name).Text();
}

// `title` doubles as the element name to look for, so changing a title constant also changes which
// records are found.
ShownStatement StatementFromFile(const platform::XmlNode& root, std::string_view title,
                                 bool with_line_numbers, bool with_sections) {
  const std::u16string record_name = platform::WideFromUtf8(title);
  ShownStatement shown{title, with_line_numbers, {}, {}};
  for (int i = 0; i < root.ChildCount(); ++i) {
    const platform::XmlNode record = root.Child(i);
    if (!record.IsElement() || record.NodeName() != record_name) continue;
    // The list is empty only until the first match is added, so the date comes from that record
    // and later ones are not consulted.
    if (shown.records.empty()) shown.report_date = ChildText(record, u"报告日");
    ShownRecord shown_record;
    // The size before the push is this record's index from 0: with two records stored, the third
    // is looked up at index 2. Skipped nodes do not count.
    shown_record.heading = with_sections && IsHeadingAt(shown.records.size());
    shown_record.item = ChildText(record, u"项目");
    // A heading keeps its amounts empty even if the file's record has some.
    if (!shown_record.heading) {
      if (with_line_numbers) shown_record.line_number = ChildText(record, u"行次");
      shown_record.year_start = ChildText(record, u"年初数");
      shown_record.period_end = ChildText(record, u"期末数");
    }
    shown.records.push_back(std::move(shown_record));
  }
  if (shown.records.empty()) {
    throw Sysutils::Exception(Text(Message::kNoStatementRecords, {AnsiFromUtf8(title)}));
  }
  return shown;
}

}  // namespace

std::vector<ShownStatement> LoadShownStatements(const System::AnsiString& path,
                                                StatementChoice choice) {
  // Each flag rules out only the opposite choice, so a choice that is neither of these two sets
  // both.
  const bool balance = choice != StatementChoice::kIncomeStatement;
  const bool income = choice != StatementChoice::kBalanceSheet;
  std::unique_ptr<platform::XmlDocument> document = entry::LoadSourceDocument(path);
  const platform::XmlNode root = document->DocumentElement();
  const std::u16string root_name = root.NodeName();

  std::vector<ShownStatement> shown;
  if (root_name == kSourceRoot) {
    const source::FilingRead filing =
        source::ReadFiling(*document, balance && income ? source::FilingParts::kBoth
                                      : balance         ? source::FilingParts::kBalanceSheet
                                                        : source::FilingParts::kIncomeStatement);
    // Must come before the tables are used, so that a failed read is reported and not shown as
    // data.
    filing.ThrowFirstFailure();
    if (balance) shown.push_back(BalanceSheetFromSource(filing.balance_sheet));
    if (income) {
      for (ShownStatement& statement : IncomeStatementFromSource(filing.income_statement)) {
        shown.push_back(std::move(statement));
      }
    }
  } else if (root_name == kStatementsRoot) {
    if (balance) shown.push_back(StatementFromFile(root, kBalanceSheetTitle, true, true));
    if (income) {
      shown.push_back(StatementFromFile(root, kIncomeStatementTitle, true, false));
      // The supplement has no choice of its own; it comes with the income statement, and a file
      // without its records is refused.
      shown.push_back(StatementFromFile(root, kSupplementTitle, false, false));
    }
  } else {
    throw Sysutils::Exception(
        Text(Message::kOtherDocumentElement, {platform::AnsiFromWide(root_name)}));
  }
  return shown;
}

}  // namespace cli
