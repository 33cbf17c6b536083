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
// a read-only file of that name, a folder and anything else that is not a
// regular file (a pipe, a device, a link to one) are refused before anything
// is read or written. On any failure throws Sysutils::EFileError ("what was
// tried: what the system said"), removes the temporary file and leaves an
// existing file unchanged. A file larger than the process may write (natively
// the file size limit) is refused in the same way, never ending the process.
//
// While a save runs, its temporary file is locked by it; after a save, the
// temporary files in the folder that no save holds (those of saves killed
// before their end) are removed.
//
// One exception to the atomic save: when the folder refuses new files but the
// existing target may be written, the target is written in place. Saves of
// one target then wait for each other (a lock on the target). The old content
// is first copied to the system's temporary folder as
// "sbrep-<pid>-<n>-<file name>.old" and removed when the new content is
// complete; natively a longer file is given its space before its first byte
// changes.
// Should a write fail, the old content is written back from the copy (the
// error names the copy if even that fails); should the process be killed
// meanwhile, the copy stays for the user to restore the file from.
void WriteFileAtomically(const AnsiString& path, std::string_view bytes);

}  // namespace platform
