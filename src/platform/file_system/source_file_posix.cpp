/*
 * Reads a file through one descriptor, with ReadBounded deciding how much to ask for and when to
 * stop. A regular file already over the limit yields only its size. Failures to open or read throw
 * with the path and errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/file_system/file_handle_posix.h"
#include "platform/file_system/source_file.h"
#include "platform/shared/failure_codes.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace platform {
namespace {

[[noreturn]] void ThrowReadError(const AnsiString& path, int error) {
  const char* text = strerrordesc_np(error);
  throw Sysutils::EXmlError(
      AnsiFromUtf8("无法读取源文件“") + path + AnsiFromUtf8("”：") +
          AnsiFromUtf8(text ? text : ("errno " + std::to_string(error)).c_str()),
      kSourceCannotRead, {path, AnsiString(std::to_string(error))});
}

}  // namespace

SourceFileBytes ReadSourceFile(const AnsiString& path, std::size_t limit) {
  FileDescriptor file(open(Utf8FromAnsi(path.view()).c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) ThrowReadError(path, errno);
  SourceFileBytes result;
  struct stat status;
  std::size_t expected = 0;
  // Only a regular file's st_size tells its length; for a pipe or device size stays unset and
  // expected is 0.
  if (fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0) {
    result.size = static_cast<std::uint64_t>(status.st_size);
    if (*result.size > limit) return result;
    expected = static_cast<std::size_t>(*result.size);
  }
  result.bytes = ReadBounded(expected, limit, [&](char* buffer, std::size_t room) {
    for (;;) {
      const ssize_t n = read(file.get(), buffer, room);
      if (n >= 0) return static_cast<std::size_t>(n);
      // A signal may interrupt a read before any byte arrives; returning 0 then would tell
      // ReadBounded the file had ended.
      if (errno != EINTR) ThrowReadError(path, errno);
    }
  });
  return result;
}

}  // namespace platform
