// Sysutils: the host platform's exception types.
//
// Every error the platform layer raises is one of these, carrying a narrow
// message that says what was tried and what the system answered. The C entry
// points never let one escape; the settings exports let write errors and
// conversion errors reach their C++ caller, as the platform does.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "sbrep/export.h"
#include "sbrep/system.h"

namespace Sysutils {

class SBREP_API Exception : public std::exception {
 public:
  explicit Exception(System::AnsiString message) : message_(std::move(message)) {}
  // A failure that also says what it is: `code`, a stable name of its kind,
  // and `arguments`, the texts its message is made of, so that a client can
  // say the same in another language without reading the message. The
  // message stays what it would be without them. The codes the module gives
  // and their arguments are listed in its README.
  Exception(System::AnsiString message, std::string code, std::vector<System::AnsiString> arguments)
      : message_(std::move(message)), code_(std::move(code)), arguments_(std::move(arguments)) {}
  const System::AnsiString& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }
  // Empty for a failure thrown without one.
  const std::string& Code() const { return code_; }
  const std::vector<System::AnsiString>& Arguments() const { return arguments_; }

 private:
  System::AnsiString message_;
  std::string code_;
  std::vector<System::AnsiString> arguments_;
};

// A file could not be created, written or replaced.
class SBREP_API EFileError : public Exception {
  using Exception::Exception;
};
// A document could not be loaded by the XML document model.
class SBREP_API EXmlError : public Exception {
  using Exception::Exception;
};
// The registry refused an operation.
class SBREP_API ERegistryError : public Exception {
  using Exception::Exception;
};
// A text is not what a conversion expects (e.g. no integer).
class SBREP_API EConvertError : public Exception {
  using Exception::Exception;
};

}  // namespace Sysutils
