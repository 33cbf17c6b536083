// The file system, with narrow paths converted at the operating system's boundary
// (Windows: the wide API; natively: UTF-8 paths).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

// The separator the platform's paths use: '\\' on Windows, '/' natively.
extern const char kPathDelimiter;

// True when `path` names an existing file; a folder, an empty path and a path
// that cannot be examined are no file.
bool FileExists(const AnsiString& path);

// `path` made absolute against the current folder, as a folder dialog would
// report it; an absolute or empty path comes back as it is.
AnsiString AbsolutePath(const AnsiString& path);

// `folder` as a folder dialog reports a choice: absolute (AbsolutePath), and
// without trailing separators except the one of a root folder ("/" natively, a
// drive's "X:\" on Windows). The empty text stays empty. Separators are found
// in UTF-16, since a byte of a double-byte character may equal a backslash.
AnsiString ChosenFolder(const AnsiString& folder);

// The size in bytes of the file at `path`, or nothing when it cannot be examined.
std::optional<std::uint64_t> FileSize(const AnsiString& path);

// Writes `bytes` to a temporary file in the target's folder
// and renames it over `path`. An existing file is replaced without a question;
// a read-only file of that name is refused. On any failure throws
// Sysutils::EFileError ("what was tried: what the system said"), removes the
// temporary file and leaves an existing file unchanged. After a save, the
// temporary files that saves killed before their end left in the folder (their
// process no longer runs) are removed. One exception to the atomic save: when
// the folder refuses new files but the existing target may be written, the
// target is written in place; should that fail, its old content is written
// back as far as the system allows.
void WriteFileAtomically(const AnsiString& path, std::string_view bytes);

// Test seam: when set, the N-th (1-based) write made by WriteFileAtomically from
// now on fails as a full disk would. 0 turns it off.
void FailNthWriteForTesting(int n);

}  // namespace platform
