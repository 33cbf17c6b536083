// A C++ host of libsbrep.so, built from the public headers alone: the C++
// settings exports with the platform types they take, and an exception of
// theirs caught by its type across the library's boundary. Needs the type
// information and vtables the library exports. Exit status: the number of
// failed checks.
#include <cstdio>

#include "sbrep/classes.h"
#include "sbrep/forms.h"
#include "sbrep/regutil.h"
#include "sbrep/sysutils.h"

namespace {

int failures = 0;

void Check(bool condition, const char* what) {
  if (condition) return;
  ++failures;
  std::fprintf(stderr, "cxx_consumer: check failed: %s\n", what);
}

}  // namespace

int main() {
  const char* product = "SbrepCxxConsumer";
  RegistryPutString("S", "a", "1", product);
  Classes::TStringList names;
  names.Add("stale");
  Check(RegistryGetValueNames("S", &names, product), "the key opens");
  Check(names.Count() == 1 && names.Strings(0) == "a", "the list holds the one name");

  // "窗体位置" in GB18030: a stored coordinate that is no integer.
  RegistryPutString("\xb4\xb0\xcc\xe5\xce\xbb\xd6\xc3", "F", "Left=x", "");
  Forms::TForm form;
  form.Name = "F";
  bool caught = false;
  try {
    LoadFormPos(&form);
  } catch (const Sysutils::EConvertError& error) {
    caught = !error.Message().IsEmpty();
  } catch (...) {
  }
  Check(caught, "Sysutils::EConvertError is caught by its type");
  return failures;
}
