#include "regutil/product_key.h"

namespace regutil {

// Placeholder until the host's published record is read.
System::AnsiString ProductKeyPath(const System::AnsiString& product) {
  if (product.IsEmpty()) return "SOFTWARE\\Orvantis\\Quillmark\\";
  if (product.str().back() == '\\') return product;
  return System::AnsiString("SOFTWARE\\Orvantis\\") + product + "\\";
}

}  // namespace regutil
