// The C maths functions SQLite's SQL functions call (sin(), pow(), ...), for a
// program with SQLite's static archive linked in: here they load the maths
// library the first time one of them is called, instead of the program needing
// libm, which the loader would map at every start of the program. The settings
// store never calls them, so a run normally loads nothing.
//
// Linked as an object, these definitions come before the C library's
// shared libm in the link, which --as-needed then leaves out.
#include <dlfcn.h>

namespace {

using Unary = double (*)(double);
using Binary = double (*)(double, double);

// glibc's maths library, or null when it cannot be loaded.
void* MathsLibrary() {
  static void* const library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
  return library;
}

template <typename Function>
Function Find(const char* name) {
  void* library = MathsLibrary();
  return library ? reinterpret_cast<Function>(dlsym(library, name)) : nullptr;
}

// Without the library, every result is NaN, which SQLite's functions return as NULL.
double Call(Unary function, double x) { return function ? function(x) : __builtin_nan(""); }
double Call(Binary function, double x, double y) {
  return function ? function(x, y) : __builtin_nan("");
}

}  // namespace

#define SBREP_ON_DEMAND_UNARY(name)                             \
  extern "C" double name(double x) noexcept {                   \
    static const Unary function = Find<Unary>(#name);           \
    return Call(function, x);                                   \
  }
#define SBREP_ON_DEMAND_BINARY(name)                            \
  extern "C" double name(double x, double y) noexcept {         \
    static const Binary function = Find<Binary>(#name);         \
    return Call(function, x, y);                                \
  }

// Every maths function Debian's libsqlite3.a calls (`nm -u`).
SBREP_ON_DEMAND_UNARY(acos)
SBREP_ON_DEMAND_UNARY(acosh)
SBREP_ON_DEMAND_UNARY(asin)
SBREP_ON_DEMAND_UNARY(asinh)
SBREP_ON_DEMAND_UNARY(atan)
SBREP_ON_DEMAND_UNARY(atanh)
SBREP_ON_DEMAND_UNARY(cos)
SBREP_ON_DEMAND_UNARY(cosh)
SBREP_ON_DEMAND_UNARY(exp)
SBREP_ON_DEMAND_UNARY(log)
SBREP_ON_DEMAND_UNARY(sin)
SBREP_ON_DEMAND_UNARY(sinh)
SBREP_ON_DEMAND_UNARY(sqrt)
SBREP_ON_DEMAND_UNARY(tan)
SBREP_ON_DEMAND_UNARY(tanh)
SBREP_ON_DEMAND_UNARY(trunc)
SBREP_ON_DEMAND_BINARY(atan2)
SBREP_ON_DEMAND_BINARY(fmod)
SBREP_ON_DEMAND_BINARY(pow)
