// The registry key below which a product's settings lie.
#pragma once

#include "sbrep/system.h"

namespace regutil {

// The product key path (relative to the local-machine hive, ending with a
// backslash) for `product`: empty selects the product the host runs (the key it
// publishes, else the suite's default product key); a text ending with a
// backslash is a complete path; anything else names a product below the maker.
System::AnsiString ProductKeyPath(const System::AnsiString& product);

}  // namespace regutil
