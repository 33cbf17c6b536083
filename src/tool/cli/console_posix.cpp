// The terminal natively: arguments and output in UTF-8.
#include <locale.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "cli/console.h"
#include "cli/display_width.h"
#include "cli/messages.h"
#include "platform/text/text.h"
#include "platform/user_interface/terminal.h"
#include "sbrep/sysutils.h"

namespace cli {

namespace {

// A byte that is no UTF-8 would become '?', and a path with it would name
// another file: such text is refused instead. `what` is the message that says
// so, given the text and `position` (an argument's) before it.
AnsiString Exactly(std::string_view utf8, Message what, std::optional<int> position = {}) {
  std::optional<AnsiString> narrow = platform::AnsiFromUtf8Exactly(utf8);
  if (!narrow) {
    const AnsiString shown = platform::AnsiFromUtf8(utf8);
    throw Sysutils::Exception(position ? Text(what, {AnsiString(std::to_string(*position)), shown})
                                       : Text(what, {shown}));
  }
  return *std::move(narrow);
}

// The first failed write of each stream: its errno.
int stdout_error = 0;
int stderr_error = 0;

void Write(std::FILE* stream, std::string_view bytes, int& error) {
  if (error != 0) return;
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
      std::fflush(stream) != 0) {
    error = errno != 0 ? errno : EIO;
  }
}

}  // namespace

AnsiString SystemReason(int error) {
  // The locale's translation of the C library's text (Debian's libc-l10n), in
  // the locale's encoding, which the tool takes for UTF-8. The locale is read
  // from the environment here, when a reason is needed, and only for this
  // thread and this call: loading it at every start would cost some 0.3 ms.
  const locale_t user = newlocale(LC_CTYPE_MASK | LC_MESSAGES_MASK, "", nullptr);
  const locale_t before = user != nullptr ? uselocale(user) : nullptr;
  std::string text = std::strerror(error);
  if (user != nullptr) {
    uselocale(before);
    freelocale(user);
  }
  return platform::AnsiFromUtf8(text);
}

int FinishOutput(int code) {
  if (stdout_error == 0 && std::fflush(stdout) != 0) stdout_error = errno != 0 ? errno : EIO;
  if (stdout_error == EPIPE) stdout_error = 0;
  if (stdout_error != 0) {
    PrintErr("sbrep: " + Text(Message::kCannotWrite,
                              {Text(Message::kStandardOutput), SystemReason(stdout_error)}));
  }
  return stdout_error != 0 || stderr_error != 0 ? 1 : code;
}

std::vector<AnsiString> NarrowArguments(int argc, char** argv) {
  std::vector<AnsiString> args;
  for (int i = 1; i < argc; ++i) args.push_back(Exactly(argv[i], Message::kArgumentNotUtf8, i));
  return args;
}

void PrintOut(const AnsiString& text) {
  Write(stdout, platform::Utf8FromAnsi(text.view()) + "\n", stdout_error);
}

void PrintErr(const AnsiString& text) {
  const std::u16string shown = PrintableLines(platform::WideFromAnsi(text.view()));
  Write(stderr, platform::Utf8FromWide(shown) + "\n", stderr_error);
}

void PrintOutWide(std::u16string_view text) { PrintOutUtf8(platform::Utf8FromWide(text)); }

void PrintOutUtf8(std::string_view text) {
  std::string line(text);
  line += '\n';
  Write(stdout, line, stdout_error);
}

bool StdoutShowsAttributes() {
  if (isatty(STDOUT_FILENO) != 1 || std::getenv("NO_COLOR") != nullptr) return false;
  const char* term = std::getenv("TERM");
  return term != nullptr && *term != '\0' && std::string_view(term) != "dumb";
}

std::optional<AnsiString> ReadLine() {
  const std::optional<std::string> line = platform::ReadInputLine();
  if (!line) return std::nullopt;
  return Exactly(*line, Message::kLineNotUtf8);
}

}  // namespace cli
