// The one read of a source file: opened once, read once, bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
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

// For the backends: reads through `read_some(buffer, room)` (the number of bytes
// it read, 0 at the end; it throws on failure) at most `limit` + 1 bytes,
// starting with room for `expected` + 1 so that a file read whole needs one
// allocation. What a file holds beyond `expected` (a /proc file reports size 0)
// is read in blocks, and the bytes come back with no more room than they take.
std::string ReadBounded(std::size_t expected, std::size_t limit,
                        const std::function<std::size_t(char*, std::size_t)>& read_some);

}  // namespace platform
