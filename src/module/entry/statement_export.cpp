#include "entry/statement_export.h"

#include <memory>
#include <string>
#include <vector>

#include "base/export_failure.h"
#include "entry/filing_source.h"
#include "host/tolvane.h"
#include "platform/text.h"
#include "platform/xml_document.h"
#include "sbrep/sbrep.h"
#include "sbrep/sysutils.h"
#include "source/balance_sheet_reader.h"
#include "source/income_statement_reader.h"
#include "source/statement_tables.h"
#include "writer/envelope.h"
#include "writer/output_file.h"
#include "writer/setting_text.h"
#include "writer/statement_records.h"

namespace entry {

AnsiString OutputPath;

namespace {

using platform::AnsiFromUtf8;

constexpr Tolvane::CTaxCardType kTaxCardType = 5;
constexpr std::size_t kTypicalDocumentBytes = 64 * 1024;

// Callers may keep pointers to earlier host objects, so they are never freed.
// Holding them here keeps them reachable for leak checkers; the list itself is
// never destroyed either.
void KeepHostObjects(Tolvane::TSystemArgument* system_argument, Tolvane::TTaxCard* tax_card) {
  static auto* kept = new std::vector<void*>();
  if (system_argument) kept->push_back(system_argument);
  if (tax_card) kept->push_back(tax_card);
}

void CreateHostContext(host::HostSettings& settings) {
  try {
    auto system_argument =
        std::make_unique<Tolvane::TSystemArgument>(nullptr, "Quillmark", settings);
    _SysArg = system_argument.release();
    KeepHostObjects(_SysArg, nullptr);
    auto tax_card =
        std::make_unique<Tolvane::TTaxCard>(nullptr, _SysArg->CardMode, kTaxCardType, settings);
    _TaxCard = tax_card.release();
    KeepHostObjects(nullptr, _TaxCard);
  } catch (...) {
    throw base::ExportFailure(AnsiFromUtf8("无法建立系统参数和税卡对象"));
  }
}

}  // namespace

int RunStatementExport(const char* source_path, ExportEnvironment& environment) {
  const AnsiString path(source_path);
  RequireSourceFile(path);

  CreateHostContext(environment.settings);
  _TaxCard->GetTaxInfo();
  // The values of the settings that go into the document are checked before the
  // source is read: a character XML cannot hold would give a file every reader
  // rejects, and the run must fail before anything is written.
  const host::SettingNames& names = host::Settings();
  const std::u16string& entity_name = _TaxCard->HolderName;
  writer::RequireXmlCharacters(names.holder_name, entity_name);
  const std::u16string namespace_base = host::ReadNamespaceBase(environment.settings);
  writer::RequireXmlCharacters(names.namespace_base, namespace_base);

  source::StatementHeader balance_header;
  source::BalanceSheetTable balance_table;
  source::StatementHeader income_header;
  source::IncomeStatementTable income_table;
  balance_header.EntityName = entity_name;
  income_header.EntityName = balance_header.EntityName;

  std::unique_ptr<platform::XmlDocument> document = LoadFilingSource(path);
  const platform::XmlNode root = document->DocumentElement();

  source::ReadIncomeStatement(root, income_table, income_header);
  source::ReadBalanceSheet(*document, balance_table, balance_header);
  if (environment.report_dates) {
    environment.report_dates(income_header.ReportDate, balance_header.ReportDate);
  }

  // A typical document is some 45 KB: one allocation instead of a dozen
  // doublings with their copies.
  std::string document_text;
  document_text.reserve(kTypicalDocumentBytes);
  writer::AppendEnvelopeStart(document_text, namespace_base);
  writer::AppendBalanceSheetRecords(document_text, balance_table, balance_header);
  writer::AppendIncomeStatementRecords(document_text, income_table, income_header);
  writer::AppendEnvelopeEnd(document_text);

  if (!writer::ChooseOutputFolder(environment.ui, OutputPath)) return kExportCancelled;
  {
    const Tolvane::TSystemArgument::PeriodReadTogether period(*_SysArg);
    writer::ComposeOutputPath(OutputPath, _TaxCard->CardHolderCode, _SysArg->GetSysYear(),
                              _SysArg->GetSysMonth());
  }
  if (environment.before_save) environment.before_save(OutputPath);
  writer::SaveDocumentText(std::move(document_text), OutputPath);
  return kExportSucceeded;
}

int RunStatementExportCatching(const char* source_path, ExportEnvironment& environment,
                               AnsiString& failure_reason) {
  failure_reason = AnsiString();
  try {
    const int result = RunStatementExport(source_path, environment);
    if (result == kExportCancelled) failure_reason = AnsiFromUtf8("没有选择输出目录");
    return result;
  } catch (const Sysutils::Exception& error) {
    failure_reason = error.Message();
  } catch (const std::bad_alloc&) {
    failure_reason = AnsiFromUtf8("内存不足");
  } catch (const std::exception& error) {
    failure_reason = error.what();
  } catch (...) {
    failure_reason = AnsiFromUtf8("未知错误");
  }
  return kExportFailed;
}

}  // namespace entry
