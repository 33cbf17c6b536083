// The statement export of sbrep, as the host application calls it.
//
// Conventions of these C entry points:
//  1. Narrow texts are zero-terminated, in the system's ANSI code page (code
//     page 936 on the target systems).
//  2. Nothing is thrown across them: every failure becomes the result -1.
//  3. Calls must not overlap: they run on the host's user-interface thread and
//     show modal windows there.
#pragma once

#include "sbrep/export.h"

namespace Tolvane {
class TSystemArgument;
class TTaxCard;
}  // namespace Tolvane

extern "C" {

// Export kinds 1 and 2: the monthly statements file. Reads the filing-data
// file at `source_path`, asks for the output folder and writes
// <folder>\YDCWBB_<code>_<year><month>.XML. Returns 0 after the success
// message "成功生成文件在：" + path was shown; -1 when the run failed or the
// folder choice was cancelled, with "没有生成资产负债表、利润表文件！" copied into
// `message_buffer` (33 bytes with its zero, unbounded: the caller's buffer must
// hold it).
// Export kind 3: always -1 with "没有生成发票明细文件！" (23 bytes) in the buffer.
// Any other kind: 0 at once; nothing is done and the buffer is not touched.
SBREP_API int SBREP_STDCALL SetSBRepData(const char* source_path, int export_kind,
                                         char* message_buffer);

// Why the last call of SetSBRepData failed, as narrow text: the missing
// element, the parser's message with line and column, the file error, ...
// Empty after a success. Valid until the next call of SetSBRepData.
SBREP_API const char* SBREP_STDCALL GetLastExportError(void);

// The host context of the last statement run; null until the first one. The
// module never releases them.
SBREP_API extern Tolvane::TSystemArgument* _SysArg;
SBREP_API extern Tolvane::TTaxCard* _TaxCard;

}  // extern "C"
