// The sources natively: paths in UTF-8, standard input copied with read(2).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "cli/console.h"
#include "cli/messages.h"
#include "cli/source_input.h"
#include "entry/filing_source.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

// Paths stay in the narrow code page, as messages quote them, and are converted for each system
// call.
std::string Utf8(const AnsiString& path) { return platform::Utf8FromAnsi(path.view()); }

// Takes the error as a value, so a caller that closes or unlinks first has to save errno before
// that.
[[noreturn]] void Fail(Message message, int error) {
  throw Sysutils::Exception(Text(message, {Text(Message::kStandardInput), SystemReason(error)}));
}

}  // namespace

std::optional<AnsiString> SourceProblem(const AnsiString& path) {
  // Opened, not only looked at: a file the user may not read says so here. No
  // blocking on a FIFO, no terminal taken over by a device.
  const int fd = ::open(Utf8(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Text(Message::kCannotOpen, {path, SystemReason(errno)});
  struct stat info {};
  // Asks the open descriptor, not the path, so the answer holds for the very file that was opened.
  // A failed fstat counts as not regular.
  const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  ::close(fd);
  if (!regular) return Text(Message::kNotRegularFile, {path});
  return std::nullopt;
}

std::optional<AnsiString> FolderProblem(const AnsiString& path) {
  struct stat info {};
  if (::stat(Utf8(path).c_str(), &info) != 0) {
    return Text(Message::kCannotUseFolder, {path, SystemReason(errno)});
  }
  if (!S_ISDIR(info.st_mode)) return Text(Message::kNotAFolder, {path});
  return std::nullopt;
}

PathKind KindOfPath(const AnsiString& path) {
  struct stat info {};
  // Every failure of stat counts as missing, also a dangling link or a parent folder that may not
  // be searched.
  if (::stat(Utf8(path).c_str(), &info) != 0) return PathKind::kMissing;
  return S_ISREG(info.st_mode) ? PathKind::kRegularFile : PathKind::kOther;
}

SourceInput::SourceInput(const AnsiString& word) : path_(word) {
  if (word.str() != "-") return;
  standard_input_ = true;
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/sbrep-stdin-XXXXXX";
  // mkstemp creates the file and writes its real name over the X's, so `name` is final only after
  // this call.
  const int out = ::mkstemp(name.data());
  if (out < 0) Fail(Message::kCannotReadInput, errno);
  path_ = platform::AnsiFromUtf8(name);
  // At most one byte more than the limit is read: enough to know it is over.
  const unsigned long long limit = entry::kMaxSourceBytes;
  unsigned long long total = 0;
  char buffer[65536];
  int error = 0;
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    total += static_cast<unsigned long long>(got);
    // Tested before the write, so the chunk that crosses the limit is not copied. Input of exactly
    // `limit` bytes passes.
    if (total > limit) break;
    // write may take a part of the chunk: if 4096 of 65536 bytes go out, the next round writes the
    // remaining 61440 from offset 4096.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) {
        error = errno;
        break;
      }
      done += put;
    }
    // The break on a failed write leaves just the inner loop; this one ends the copying.
    if (error != 0) break;
  }
  ::close(out);
  // The destructor does not run for an object whose constructor throws, so the file is removed
  // here, before either exception.
  if (error != 0 || total > limit) ::unlink(name.c_str());
  if (error != 0) Fail(Message::kCannotReadInput, error);
  if (total > limit) {
    throw Sysutils::Exception(
        Text(Message::kInputTooLarge, {Text(Message::kStandardInput), std::to_string(limit)}));
  }
}

SourceInput::~SourceInput() {
  // The flag guards a file the user named: just the copy made from standard input is deleted.
  if (standard_input_ && !path_.IsEmpty()) ::unlink(Utf8(path_).c_str());
}

}  // namespace cli
