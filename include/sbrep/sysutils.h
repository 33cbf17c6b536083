// Sysutils: the host platform's exception types.
//
// Every error the platform layer raises is one of these, carrying a narrow
// message that says what was tried and what the system answered. The C entry
// points never let one escape; the settings exports let write errors and
// conversion errors reach their C++ caller, as the platform does.
#pragma once

#include <exception>

#include "sbrep/export.h"
#include "sbrep/system.h"

namespace Sysutils {

class SBREP_API Exception : public std::exception {
 public:
  explicit Exception(System::AnsiString message) : message_(std::move(message)) {}
  const System::AnsiString& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  System::AnsiString message_;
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
