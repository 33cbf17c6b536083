/*
 * Builds the whole document in one string that every step appends to, so the order of the calls is
 * the order of the output: envelope start, balance sheet, income statement, envelope end.
 */
#include "writer/statements_document.h"

#include "platform/text/text.h"
#include "writer/envelope.h"
#include "writer/statement_records.h"

namespace writer {
namespace {

// A typical document is some 45 KB: one allocation instead of a dozen
// doublings with their copies.
constexpr std::size_t kTypicalDocumentBytes = 64 * 1024;

}  // namespace

std::string ComposeStatementsDocument(const source::FilingRead& filing,
                                      std::u16string_view taxpayer_name,
                                      std::u16string_view namespace_base) {
  const std::string entity_name = platform::Utf8FromWide(taxpayer_name);
  std::string text;
  // Only a starting capacity: a longer document still grows the string as needed.
  text.reserve(kTypicalDocumentBytes);
  AppendEnvelopeStart(text, namespace_base);
  // Each statement is dated from its own header; the two dates are not compared here, so they may
  // differ within one document.
  AppendBalanceSheetRecords(text, filing.balance_sheet.table,
                            {entity_name, filing.balance_sheet.header.ReportDate});
  AppendIncomeStatementRecords(text, filing.income_statement.table,
                               {entity_name, filing.income_statement.header.ReportDate});
  AppendEnvelopeEnd(text);
  return text;
}

}  // namespace writer
