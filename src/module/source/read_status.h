// The outcome of a reading step: success, or the structural defect that ends the
// run with -1, said in words a user can act on.
#pragma once

#include <utility>

#include "sbrep/system.h"

namespace source {

class ReadStatus {
 public:
  static ReadStatus Ok() { return ReadStatus(true, {}); }
  static ReadStatus Failed(System::AnsiString reason) {
    return ReadStatus(false, std::move(reason));
  }

  bool ok() const { return ok_; }
  // Narrow text naming the element and the condition; empty on success.
  const System::AnsiString& reason() const { return reason_; }

 private:
  ReadStatus(bool ok, System::AnsiString reason) : ok_(ok), reason_(std::move(reason)) {}
  bool ok_;
  System::AnsiString reason_;
};

}  // namespace source
