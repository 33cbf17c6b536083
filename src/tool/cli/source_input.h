// The file a command reads: a path the user named, or standard input ("-"),
// which is copied into a temporary file first, since the module reads sources
// by path. Messages then name "standard input", never the temporary file.
#pragma once

#include <optional>

#include "sbrep/system.h"

namespace cli {

using System::AnsiString;

// Why `path` cannot be read as a source, in the user's language: it cannot be
// opened (the system's reason), or it is no regular file (a folder, a device,
// a FIFO). Nothing when it can be opened.
std::optional<AnsiString> SourceProblem(const AnsiString& path);

// Why the folder `path` cannot take the output file, in the user's language:
// it does not exist (the system's reason) or is no folder. Nothing when it is
// a folder; whether it may be written is the save's to find out.
std::optional<AnsiString> FolderProblem(const AnsiString& path);

// Whether `path` names an existing file system entry, and whether that is a
// regular file.
enum class PathKind { kMissing, kRegularFile, kOther };
PathKind KindOfPath(const AnsiString& path);

class SourceInput {
 public:
  // `word` as the user gave it. For "-", reads standard input (at most the
  // source size limit) into a temporary file; throws Sysutils::Exception with
  // the tool's message when it holds more or cannot be read or copied.
  explicit SourceInput(const AnsiString& word);
  ~SourceInput();
  SourceInput(const SourceInput&) = delete;
  SourceInput& operator=(const SourceInput&) = delete;

  bool IsStandardInput() const { return standard_input_; }
  // The path the module reads.
  const AnsiString& Path() const { return path_; }
  // The source as messages name it: the word given, or "standard input".
  AnsiString Name() const;
  // `text` (a reason of the module's) with the temporary file's path named as
  // the user knows the source.
  AnsiString Named(const AnsiString& text) const;

 private:
  bool standard_input_ = false;
  AnsiString path_;
};

}  // namespace cli
