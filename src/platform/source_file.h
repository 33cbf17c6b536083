// The one read of a source file: opened once, read once, bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "sbrep/system.h"

namespace platform {

using System::AnsiString;

struct SourceFileBytes {
  // The file's first bytes: all of them, or `limit` + 1 when there are more,
  // however the file grows or is replaced while it is read.
  std::string bytes;
  // The size the system reports for the opened file, where it reports one. When
  // it exceeds the limit nothing is read and `bytes` is empty.
  std::optional<std::uint64_t> size;
};

// Reads the file at `path`. Throws Sysutils::EXmlError
// "无法读取源文件“<path>”：<the system's reason>" when it cannot be opened or read
// (a folder, a missing file, no access).
SourceFileBytes ReadSourceFile(const AnsiString& path, std::size_t limit);

}  // namespace platform
