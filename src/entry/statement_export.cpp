/*
 * Turns one filing-data file into a saved output document. A run builds the host objects, loads
 * the XML, reads both statements, composes the whole text in memory and only then asks for a
 * folder and saves. The globals _SysArg, _TaxCard and OutputPath carry state between these steps
 * and outlive the run, so each later run overwrites what the earlier one left there. The catching
 * variant wraps the same run and turns exceptions into a failure reason.
 */
#include "entry/statement_export.h"

#include <memory>
#include <string>
#include <vector>

#include "host/tolvane.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/xml_document.h"
#include "sbrep/sbrep.h"
#include "sbrep/sysutils.h"
#include "source/balance_sheet_reader.h"
#include "source/income_statement_reader.h"
#include "source/statement_tables.h"
#include "writer/envelope.h"
#include "writer/output_file.h"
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
  // Null arguments are skipped, which lets CreateHostContext register each object as soon as it
  // exists.
  if (system_argument) kept->push_back(system_argument);
  if (tax_card) kept->push_back(tax_card);
}

bool CreateHostContext(host::HostSettings& settings) {
  try {
    auto system_argument =
        std::make_unique<Tolvane::TSystemArgument>(nullptr, "Quillmark", settings);
    // The global has to be set before the tax card is built, because the card's constructor call
    // reads _SysArg->CardMode. If that construction throws, _SysArg already points to the new
    // object while _TaxCard keeps its earlier value.
    _SysArg = system_argument.release();
    KeepHostObjects(_SysArg, nullptr);
    auto tax_card =
        std::make_unique<Tolvane::TTaxCard>(nullptr, _SysArg->CardMode, kTaxCardType, settings);
    _TaxCard = tax_card.release();
    KeepHostObjects(nullptr, _TaxCard);
    return true;
  } catch (...) {
    return false;
  }
}

// The quote marks are UTF-8 literals, so they are converted before being joined to text that is
// already an AnsiString.
AnsiString Quoted(const AnsiString& text) { return AnsiFromUtf8("“") + text + AnsiFromUtf8("”"); }

}  // namespace

int RunStatementExport(const char* source_path, ExportEnvironment& environment,
                       AnsiString& failure_reason) {
  const AnsiString path(source_path);
  if (!platform::FileExists(path)) {
    // An empty path gets its own message, since quoting it would show the user a pair of quotes
    // with nothing between them.
    failure_reason = path.IsEmpty()
                         ? AnsiFromUtf8("没有给出源文件")
                         : AnsiFromUtf8("源文件") + Quoted(path) + AnsiFromUtf8("不存在或不是文件");
    return kExportFailed;
  }

  if (!CreateHostContext(environment.settings)) {
    failure_reason = AnsiFromUtf8("无法建立系统参数和税卡对象");
    return kExportFailed;
  }
  // Stands outside the catch-all of CreateHostContext, so an exception from here leaves the
  // function with its own message. It has to precede the reads of the card holder's name and code
  // below.
  _TaxCard->GetTaxInfo();

  source::StatementHeader balance_header;
  source::BalanceSheetTable balance_table;
  source::StatementHeader income_header;
  source::IncomeStatementTable income_table;
  // The entity name in both headers comes from the tax card and is set before the readers receive
  // the headers.
  balance_header.EntityName = platform::WideFromAnsi(_TaxCard->CardHolderName.view());
  income_header.EntityName = balance_header.EntityName;

  std::unique_ptr<platform::XmlDocument> document = platform::XmlDocument::Load(path);
  document->SetActive(true);

  const platform::XmlNode root = document->DocumentElement();
  const std::u16string root_name = root.NodeName();
  if (root_name != u"DZSBB") {
    failure_reason = AnsiFromUtf8("文档元素是") + Quoted(platform::AnsiFromWide(root_name)) +
                     AnsiFromUtf8("，不是“DZSBB”");
    return kExportFailed;
  }

  // The income statement is read first although its records are written second: when both
  // statements are faulty, the reason reported is the one for the income statement.
  const source::ReadStatus income = source::ReadIncomeStatement(root, income_table, income_header);
  if (!income.ok()) {
    failure_reason = income.reason();
    return kExportFailed;
  }
  const source::ReadStatus balance =
      source::ReadBalanceSheet(*document, balance_table, balance_header);
  if (!balance.ok()) {
    failure_reason = balance.reason();
    return kExportFailed;
  }

  // A typical document is some 45 KB: one allocation instead of a dozen
  // doublings with their copies.
  std::string document_text;
  document_text.reserve(kTypicalDocumentBytes);
  writer::AppendEnvelopeStart(document_text, host::ReadNamespaceBase(environment.settings));
  writer::AppendBalanceSheetRecords(document_text, balance_table, balance_header);
  writer::AppendIncomeStatementRecords(document_text, income_table, income_header);
  writer::AppendEnvelopeEnd(document_text);

  // Asked only once the text is complete, so a source that cannot be read never brings up the
  // folder question.
  if (!writer::ChooseOutputFolder(environment.ui, OutputPath)) {
    failure_reason = AnsiFromUtf8("没有选择输出目录");
    return kExportCancelled;
  }
  // OutputPath goes in as the chosen folder and comes out as the full file path, which the save
  // below relies on.
  if (!writer::ComposeOutputPath(OutputPath, _TaxCard->CardHolderCode, _SysArg->GetSysYear(),
                                 _SysArg->GetSysMonth(), failure_reason)) {
    return kExportFailed;
  }
  writer::SaveDocumentText(std::move(document_text), OutputPath);
  // Clears a reason that the caller's variable may still hold from an earlier run.
  failure_reason = AnsiString();
  return kExportSucceeded;
}

int RunStatementExportCatching(const char* source_path, ExportEnvironment& environment,
                               AnsiString& failure_reason) {
  try {
    // The result passes through unchanged, so a cancelled run still returns kExportCancelled and
    // is not folded into kExportFailed.
    return RunStatementExport(source_path, environment, failure_reason);
  } catch (const Sysutils::Exception& error) {
    failure_reason = error.Message();
  } catch (const std::bad_alloc&) {
    // std::bad_alloc derives from std::exception, so its handler has to stand before that one or
    // this text would never be used.
    failure_reason = AnsiFromUtf8("内存不足");
  } catch (const std::exception& error) {
    failure_reason = error.what();
  } catch (...) {
    failure_reason = AnsiFromUtf8("未知错误");
  }
  return kExportFailed;
}

}  // namespace entry
