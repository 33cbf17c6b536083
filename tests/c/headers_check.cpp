// The public headers compiled as C++ with -pedantic (the C side is the C test
// program): every header on its own, then all together.
#include "sbrep/export.h"
#include "sbrep/export_statements.h"
#include "sbrep/regutil.h"
#include "sbrep/sbrep.h"
#include "sbrep/settings.h"
#include "sbrep/sysutils.h"
