/*
 * Builds the document front to back in one string that each append call extends, so the order of
 * the calls is the order of the output.
 */
#include "writer/statements_document.h"

#include "writer/envelope.h"
#include "writer/statement_records.h"

namespace writer {
namespace {

// A typical document is some 45 KB: one allocation instead of a dozen
// doublings with their copies.
constexpr std::size_t kTypicalDocumentBytes = 64 * 1024;

// Takes only the report date from `header`; the entity name comes from `taxpayer_name`, copied so
// that the result doesn't depend on the view. The braces fill members by position and so rely on
// their declaration order in StatementHeader.
source::StatementHeader WithEntity(const source::StatementHeader& header,
                                   std::u16string_view taxpayer_name) {
  return {std::u16string(taxpayer_name), header.ReportDate};
}

}  // namespace

std::string ComposeStatementsDocument(const source::FilingRead& filing,
                                      std::u16string_view taxpayer_name,
                                      std::u16string_view namespace_base) {
  std::string text;
  // Sets capacity only: the text stays empty, and a longer document still grows past it.
  text.reserve(kTypicalDocumentBytes);
  AppendEnvelopeStart(text, namespace_base);
  AppendBalanceSheetRecords(text, filing.balance_sheet.table,
                            WithEntity(filing.balance_sheet.header, taxpayer_name));
  AppendIncomeStatementRecords(text, filing.income_statement.table,
                               WithEntity(filing.income_statement.header, taxpayer_name));
  AppendEnvelopeEnd(text);
  return text;
}

}  // namespace writer
