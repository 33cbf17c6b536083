// The SQLite linked into the tool: its SQL maths functions reach libm through
// sqlite_maths_on_demand.cpp, each to the function of its own name.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/registry/sqlite_library.h"

namespace platform {
namespace {

TEST(LinkedSqlite, MathsFunctionsGiveLibmResults) {
  const SqliteLibrary* sqlite = LoadSqlite();
  ASSERT_NE(sqlite, nullptr);
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite->open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  // Arguments where every function differs from the others, expected values
  // from elsewhere than the functions under test.
  const struct {
    const char* sql;
    double expected;
  } cases[] = {
      {"acos(0.5)", 1.0471975511965979},  {"acosh(2)", 1.3169578969248166},
      {"asin(0.5)", 0.52359877559829893}, {"asinh(1)", 0.88137358701954305},
      {"atan(1)", 0.78539816339744828},   {"atanh(0.5)", 0.54930614433405489},
      {"cos(1)", 0.54030230586813977},    {"cosh(1)", 1.5430806348152437},
      {"exp(1)", 2.7182818284590451},     {"ln(10)", 2.3025850929940459},
      {"sin(1)", 0.8414709848078965},     {"sinh(1)", 1.1752011936438014},
      {"sqrt(2)", 1.4142135623730951},    {"tan(1)", 1.5574077246549023},
      {"tanh(1)", 0.76159415595576485},   {"trunc(-2.7)", -2.0},
      {"atan2(1, 2)", 0.46364760900080615}, {"mod(7.5, 2)", 1.5},
      {"pow(2, 10)", 1024.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sql);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite->prepare_v2(db, (std::string("SELECT ") + c.sql).c_str(), -1, &stmt, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite->step(stmt), SQLITE_ROW);
    EXPECT_EQ(sqlite->column_type(stmt, 0), SQLITE_FLOAT);
    EXPECT_NEAR(sqlite3_column_double(stmt, 0), c.expected, 1e-15 * std::fabs(c.expected));
    sqlite->finalize(stmt);
  }
  sqlite->close_v2(db);
}

}  // namespace
}  // namespace platform
