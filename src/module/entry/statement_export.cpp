#include "entry/statement_export.h"

#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/export_failure.h"
#include "entry/filing_source.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"
#include "source/filing_reader.h"
#include "writer/output_file.h"
#include "writer/setting_text.h"
#include "writer/statements_document.h"

namespace entry {
namespace {

using platform::AnsiFromUtf8;

constexpr Tolvane::CTaxCardType kTaxCardType = 5;

// Callers may keep pointers to earlier host objects, so they are never freed.
// Holding them here keeps them reachable for leak checkers; the list itself is
// never destroyed either.
template <typename Object>
Object* Kept(std::unique_ptr<Object> object) {
  static auto* kept = new std::vector<void*>();
  kept->push_back(object.get());
  return object.release();
}

// The system argument and the tax card, read from the settings. `host` gets
// each object as soon as it is made, so that a failure of the second still
// hands out the first.
void CreateHostContext(host::HostSettings& settings, HostContext& host) {
  try {
    host.system_argument =
        Kept(std::make_unique<Tolvane::TSystemArgument>(nullptr, "Quillmark", settings));
    host.tax_card = Kept(std::make_unique<Tolvane::TTaxCard>(
        nullptr, host.system_argument->CardMode, kTaxCardType, settings));
  } catch (...) {
    throw base::ExportFailure(AnsiFromUtf8("无法建立系统参数和税卡对象"));
  }
}

// The settings' values that go into the document, as wide text.
struct DocumentSettings {
  std::u16string taxpayer_name;
  std::u16string namespace_base;
};

// Checked before the source is read: a character XML cannot hold would give a
// file every reader rejects, and the run must fail before anything is written.
DocumentSettings ReadDocumentSettings(Tolvane::TTaxCard& tax_card, host::HostSettings& settings) {
  tax_card.GetTaxInfo();
  const host::SettingNames& names = host::Settings();
  DocumentSettings values{tax_card.HolderName, host::ReadNamespaceBase(settings)};
  writer::RequireXmlCharacters(names.holder_name, values.taxpayer_name);
  writer::RequireXmlCharacters(names.namespace_base, values.namespace_base);
  return values;
}

// The file's full path in `folder`, from the card's code and one read of the period.
AnsiString OutputFilePath(const AnsiString& folder, const HostContext& host) {
  const Tolvane::TSystemArgument::PeriodReadTogether period(*host.system_argument);
  return writer::OutputFilePath(folder, host.tax_card->CardHolderCode,
                                host.system_argument->GetSysYear(),
                                host.system_argument->GetSysMonth());
}

// The reason of the failure being handled.
AnsiString CurrentReason() {
  try {
    throw;
  } catch (const Sysutils::Exception& error) {
    return error.Message();
  } catch (const std::bad_alloc&) {
    return AnsiFromUtf8("内存不足");
  } catch (const std::exception& error) {
    return AnsiString(error.what());
  } catch (...) {
    return AnsiFromUtf8("未知错误");
  }
}

void Cancel(ExportOutcome& outcome) {
  outcome.status = kExportCancelled;
  outcome.reason = AnsiFromUtf8("没有选择输出目录");
}

}  // namespace

// The export's whole road, one stage after the other: everything that can fail
// on the settings or the source fails before the folder question, and nothing
// is written before the path is known and accepted.
ExportOutcome RunStatementExport(const char* source_path, ExportEnvironment& environment) {
  ExportOutcome outcome;
  try {
    const AnsiString path(source_path);
    // Opened here and read after the settings: a source and settings that are
    // both bad fail on the source, and the file read is the one looked at.
    platform::SourceFile source = RequireSourceFile(path);
    CreateHostContext(environment.settings, outcome.host);
    const DocumentSettings values =
        ReadDocumentSettings(*outcome.host.tax_card, environment.settings);

    const source::FilingRead filing = ReadFilingSource(std::move(source));
    filing.ThrowFirstFailure();
    outcome.income_statement_report_date = filing.income_statement.header.ReportDate;
    outcome.balance_sheet_report_date = filing.balance_sheet.header.ReportDate;
    if (environment.filing_read) {
      environment.filing_read(outcome.income_statement_report_date,
                              outcome.balance_sheet_report_date);
    }
    std::string document_text =
        writer::ComposeStatementsDocument(filing, values.taxpayer_name, values.namespace_base);

    const std::optional<AnsiString> folder = writer::ChooseOutputFolder(environment.ui);
    if (!folder) {
      Cancel(outcome);
      return outcome;
    }
    outcome.path = OutputFilePath(*folder, outcome.host);
    if (environment.before_save && !environment.before_save(outcome.path)) {
      Cancel(outcome);
      return outcome;
    }
    writer::SaveDocumentText(std::move(document_text), outcome.path);
    outcome.status = kExportSucceeded;
  } catch (...) {
    // The run's values are released by now: only the outcome is left.
    outcome.status = kExportFailed;
    outcome.failure = std::current_exception();
    outcome.reason = CurrentReason();
  }
  return outcome;
}

}  // namespace entry
