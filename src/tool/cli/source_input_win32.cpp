// The sources on Windows: wide paths, standard input copied with ReadFile.
#include <windows.h>

#include <string>

#include "cli/console.h"
#include "cli/messages.h"
#include "cli/source_input.h"
#include "entry/filing_source.h"
#include "platform/text/text.h"
#include "sbrep/sysutils.h"

namespace cli {
namespace {

// Copies unit by unit, which keeps surrogate pairs intact because wchar_t has 16 bits on Windows,
// like char16_t.
std::wstring Wide(const AnsiString& path) {
  const std::u16string wide = platform::WideFromAnsi(path.view());
  return std::wstring(wide.begin(), wide.end());
}

[[noreturn]] void Fail(DWORD error) {
  throw Sysutils::Exception(
      Text(Message::kCannotReadInput,
           {Text(Message::kStandardInput), SystemReason(static_cast<int>(error))}));
}

}  // namespace

std::optional<AnsiString> SourceProblem(const AnsiString& path) {
  // Without FILE_FLAG_BACKUP_SEMANTICS a folder could not be opened and would be reported as a
  // failure to open, not as no regular file. The sharing flags admit a file that another program
  // holds open for writing, as long as that program shares reading.
  const HANDLE file = CreateFileW(Wide(path).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    return Text(Message::kCannotOpen, {path, SystemReason(static_cast<int>(GetLastError()))});
  }
  BY_HANDLE_FILE_INFORMATION info{};
  // The disk type rules out consoles and pipes, which open like files; the attribute then rules
  // out folders.
  const bool regular = GetFileType(file) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(file, &info) &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  CloseHandle(file);
  if (!regular) return Text(Message::kNotRegularFile, {path});
  return std::nullopt;
}

std::optional<AnsiString> FolderProblem(const AnsiString& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    return Text(Message::kCannotUseFolder, {path, SystemReason(static_cast<int>(GetLastError()))});
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return Text(Message::kNotAFolder, {path});
  return std::nullopt;
}

PathKind KindOfPath(const AnsiString& path) {
  const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
  // Whatever the reason for the failure, the path counts as missing.
  if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::kMissing;
  return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::kOther : PathKind::kRegularFile;
}

SourceInput::SourceInput(const AnsiString& word) : path_(word) {
  if (word.str() != "-") return;
  standard_input_ = true;
  wchar_t folder[MAX_PATH + 1];
  wchar_t name[MAX_PATH + 1];
  // With 0 as its number, GetTempFileNameW picks an unused name and also creates the empty file,
  // so from here on every failure has to delete it.
  if (GetTempPathW(MAX_PATH + 1, folder) == 0 || GetTempFileNameW(folder, L"sbr", 0, name) == 0) {
    Fail(GetLastError());
  }
  path_ = platform::AnsiFromWide(reinterpret_cast<const char16_t*>(name));
  // Opens the file just created. Sharing is 0, so nobody else can open or delete it until the
  // handle is closed.
  const HANDLE out = CreateFileW(name, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_TEMPORARY, nullptr);
  if (out == INVALID_HANDLE_VALUE) {
    // Saved first, since DeleteFileW may overwrite the last error.
    const DWORD error = GetLastError();
    DeleteFileW(name);
    Fail(error);
  }
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  const unsigned long long limit = entry::kMaxSourceBytes;
  unsigned long long total = 0;
  DWORD error = 0;
  static char buffer[65536];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, buffer, sizeof buffer, &got, nullptr)) {
      // The writer of a pipe closing its end is the end of the input.
      if (GetLastError() != ERROR_BROKEN_PIPE) error = GetLastError();
      break;
    }
    if (got == 0) break;
    total += got;
    // As the chunk is dropped before the write, the file never grows beyond the limit.
    if (total > limit) break;
    DWORD put = 0;
    if (!WriteFile(out, buffer, got, &put, nullptr) || put != got) {
      // A short write may leave no error code. The value must not be 0, because the code after the
      // loop takes 0 for success and would keep a truncated copy.
      error = GetLastError() != 0 ? GetLastError() : ERROR_WRITE_FAULT;
      break;
    }
  }
  CloseHandle(out);
  // Has to follow CloseHandle, as the open handle shares no deletion. The destructor will not do
  // it: it does not run when the constructor throws.
  if (error != 0 || total > limit) DeleteFileW(name);
  if (error != 0) Fail(error);
  if (total > limit) {
    throw Sysutils::Exception(
        Text(Message::kInputTooLarge, {Text(Message::kStandardInput), std::to_string(limit)}));
  }
}

SourceInput::~SourceInput() {
  // A path the user named is left alone; the temporary copy goes with the object.
  if (standard_input_ && !path_.IsEmpty()) DeleteFileW(Wide(path_).c_str());
}

}  // namespace cli
