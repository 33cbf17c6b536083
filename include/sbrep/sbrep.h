/* The statement export of sbrep, as the host application calls it. Valid C99
 * and C++.
 *
 * Conventions of these C entry points:
 *  1. Narrow texts are zero-terminated, in the system's ANSI code page (code
 *     page 936 on the target systems).
 *  2. Nothing is thrown across them: every failure becomes the result -1.
 *  3. SetSBRepData shows modal windows and belongs on the host's user-interface
 *     thread. Its runs never overlap with another statements export (this one
 *     or those of sbrep/export_statements.h): a call from another thread waits
 *     while one runs. A call made on the same thread from inside a run (a
 *     window message handled while the folder dialog is open) is not held
 *     back, and must not be made. For an export without a person, see sbrep/export_statements.h. */
#ifndef SBREP_SBREP_H
#define SBREP_SBREP_H

#include "sbrep/export.h"

#ifdef __cplusplus
namespace Tolvane {
class TSystemArgument;
class TTaxCard;
}  // namespace Tolvane
typedef Tolvane::TSystemArgument SbrepSystemArgument;
typedef Tolvane::TTaxCard SbrepTaxCard;
extern "C" {
#else
/* The host objects are opaque to a C caller: only their addresses cross. */
typedef struct SbrepSystemArgument SbrepSystemArgument;
typedef struct SbrepTaxCard SbrepTaxCard;
#endif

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

// Why the last call of SetSBRepData on this thread failed, as narrow text: the
// missing element, the parser's message with line and column, the file error,
// ... Empty after a success. Valid until the thread's next call of SetSBRepData.
SBREP_API const char* SBREP_STDCALL GetLastExportError(void);

// The host context of the last statement run; null until the first one. The
// module never releases them.
SBREP_API extern SbrepSystemArgument* _SysArg;
SBREP_API extern SbrepTaxCard* _TaxCard;

#ifdef __cplusplus
}  // extern "C"
#endif

#endif /* SBREP_SBREP_H */
