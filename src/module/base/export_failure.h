// The module's own failures: a source without the structure the statements
// need, a setting that cannot go into the file or its name, a source that is no
// file. Each says what was wrong in words a user can act on.
//
// Inside the module every failure travels as an exception, the platform's
// (Sysutils::EXmlError, EFileError, ...) and these alike, and each is turned
// into the result -1 and the kept reason exactly once, where the run meets its
// caller (entry::RunStatementExportCatching).
#pragma once

#include "sbrep/sysutils.h"

namespace base {

class ExportFailure : public Sysutils::Exception {
 public:
  using Sysutils::Exception::Exception;
};

}  // namespace base
