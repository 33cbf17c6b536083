/*
 * Keeps the temporary file out of messages: wherever a reason quotes its path, the words for
 * standard input take its place.
 */
#include "cli/source_input.h"

#include <string>

#include "cli/messages.h"

namespace cli {

AnsiString SourceInput::Name() const {
  return standard_input_ ? Text(Message::kStandardInput) : path_;
}

AnsiString SourceInput::Named(const AnsiString& text) const {
  // An empty path would match at every position, and the loop below would never end.
  if (!standard_input_ || path_.IsEmpty()) return text;
  std::string named = text.str();
  const std::string& temporary = path_.str();
  const std::string name = Name().str();
  for (std::size_t at = named.find(temporary); at != std::string::npos;
       at = named.find(temporary, at + name.size())) {
    named.replace(at, temporary.size(), name);
  }
  return AnsiString(std::move(named));
}

}  // namespace cli
