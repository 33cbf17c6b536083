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
#include "host/host_settings.h"
#include "host/host_settings_testing.h"
#include "platform/xml/xml_document.h"
#include "sbrep/sysutils.h"
#include "source/filing_limit.h"
#include "source/filing_reader.h"
#include "writer/statements_document.h"

namespace {

// The namespace base a store without the setting gives: the run's default.
const std::u16string& DefaultNamespaceBase() {
  static const std::u16string base = [] {
    host::testing::MemorySettings none;
    return host::ReadNamespaceBase(none);
  }();
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  try {
    const auto document = platform::XmlDocument::LoadBytes(System::AnsiString("fuzz.xml"), bytes,
                                                           source::kFilingSourceLimit);
    // Both readers run whatever the other made of the source.
    const source::FilingRead filing = source::ReadFiling(*document);
    filing.ThrowFirstFailure();
    const std::string text =
        writer::ComposeStatementsDocument(filing, u"华信商贸有限公司", DefaultNamespaceBase());
    (void)text;
    arithmetic::CheckArithmetic(arithmetic::Statement::kIncomeStatement,
                                arithmetic::IncomeStatementLines(filing.income_statement.table));
    arithmetic::CheckArithmetic(arithmetic::Statement::kBalanceSheet,
                                arithmetic::BalanceSheetLines(filing.balance_sheet.table));
  } catch (const Sysutils::Exception&) {
    // A refused source (the loader's or a reader's failure): what the module is
    // meant to do.
  }
  return 0;
}
