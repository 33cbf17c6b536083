// libFuzzer target: a source's bytes through the input side, the XML model, the
// two filing-data readers, the record writers and the statements' arithmetic,
// all in memory. Any failure
// other than the module's own exception (a crash, a sanitizer report, another
// exception, a hang) is a finding.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "arithmetic/statement_arithmetic.h"
#include "platform/xml_document.h"
#include "sbrep/sysutils.h"
#include "source/balance_sheet_reader.h"
#include "source/income_statement_reader.h"
#include "source/statement_tables.h"
#include "writer/envelope.h"
#include "writer/statement_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const auto document = platform::XmlDocument::LoadBytes(System::AnsiString("fuzz.xml"), bytes);
    const platform::XmlNode root = document->DocumentElement();
    source::StatementHeader income_header;
    source::IncomeStatementTable income_table;
    source::StatementHeader balance_header;
    source::BalanceSheetTable balance_table;
    source::ReadIncomeStatement(root, income_table, income_header);
    source::ReadBalanceSheet(*document, balance_table, balance_header);
    std::string text;
    writer::AppendEnvelopeStart(text, System::AnsiString("http://schemas.accounting.org.cn"));
    writer::AppendBalanceSheetRecords(text, balance_table, balance_header);
    writer::AppendIncomeStatementRecords(text, income_table, income_header);
    writer::AppendEnvelopeEnd(text);
    arithmetic::CheckArithmetic(arithmetic::Statement::kIncomeStatement,
                                arithmetic::IncomeStatementLines(income_table));
    arithmetic::CheckArithmetic(arithmetic::Statement::kBalanceSheet,
                                arithmetic::BalanceSheetLines(balance_table));
  } catch (const Sysutils::Exception&) {
    // A refused source (the loader's or a reader's failure): what the module is
    // meant to do.
  }
  return 0;
}
