// The C entry points the host application calls. Nothing thrown inside the
// module crosses them: every failure becomes the result and its kept reason.
#include <cstring>
#include <mutex>
#include <string>

#include "entry/statement_export.h"
#include "entry/unattended_export.h"
#include "host/host_settings.h"
#include "platform/text/text.h"
#include "platform/user_interface/user_interface.h"
#include "sbrep/sbrep.h"

extern "C" {
SBREP_API Tolvane::TSystemArgument* _SysArg = nullptr;
SBREP_API Tolvane::TTaxCard* _TaxCard = nullptr;
}

namespace {

// Per thread, as the reasons of the settings functions and of the unattended
// export are: one thread's failure is not another's reason.
std::string& LastExportError() {
  thread_local std::string reason;
  return reason;
}

int RunInvoiceDetailExport(const char* /*source_path*/) { return entry::kExportFailed; }

// The buffer's size is not passed: the caller guarantees room for the text, as
// it always has. A null buffer gets nothing rather than a crash.
void CopyFailureText(char* message_buffer, const char* utf8_text) {
  if (!message_buffer) return;
  const System::AnsiString text = platform::AnsiFromUtf8(utf8_text);
  std::memcpy(message_buffer, text.c_str(), text.str().size() + 1);
}

}  // namespace

void entry::PublishHostContext(const HostContext& host) {
  if (host.system_argument) _SysArg = host.system_argument;
  if (host.tax_card) _TaxCard = host.tax_card;
}

extern "C" SBREP_API int SBREP_STDCALL SetSBRepData(const char* source_path, int export_kind,
                                                    char* message_buffer) {
  try {
    LastExportError().clear();
    if (export_kind == 1 || export_kind == 2) {
      entry::ExportEnvironment environment{platform::PlatformUserInterface(),
                                           host::RegistryHostSettings()};
      entry::ExportOutcome outcome;
      {
        const std::lock_guard<std::recursive_mutex> lock(entry::StatementRunMutex());
        outcome = entry::RunStatementExport(source_path, environment);
        entry::PublishHostContext(outcome.host);
      }
      if (outcome.status == entry::kExportSucceeded) {
        environment.ui.ShowInformation(platform::AnsiFromUtf8("成功生成文件在：\n\r") +
                                       outcome.path);
        return 0;
      }
      LastExportError() = outcome.reason.str();
      CopyFailureText(message_buffer, "没有生成资产负债表、利润表文件！");
      return -1;
    }
    if (export_kind == 3) {
      RunInvoiceDetailExport(source_path);
      LastExportError() = platform::AnsiFromUtf8("本模块不生成发票明细文件").str();
      CopyFailureText(message_buffer, "没有生成发票明细文件！");
      return -1;
    }
    return 0;
  } catch (...) {
    // Only the message box or a text conversion could get here.
    LastExportError() = platform::AnsiFromUtf8("显示结果时出错").str();
    CopyFailureText(message_buffer, export_kind == 3 ? "没有生成发票明细文件！"
                                                     : "没有生成资产负债表、利润表文件！");
    return -1;
  }
}

extern "C" SBREP_API const char* SBREP_STDCALL GetLastExportError(void) {
  return LastExportError().c_str();
}
