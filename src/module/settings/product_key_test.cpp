/*
 * Checks how ProductKeyPath picks a path and how SetHostProductKey steers that choice. Both ways
 * of publishing a host key end in one process-wide pointer, Forms::Application->Tag, which the
 * tests set and then observe through ProductKeyPath(""). The fixture puts it back to 0, so no test
 * sees another's host. Literals with Chinese text pass through N first, because the code under
 * test works in the ANSI code page.
 */
#include "settings/product_key.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/text/text.h"
#include "sbrep/forms.h"
#include "sbrep/settings.h"

namespace settings {
namespace {

using System::AnsiString;

AnsiString N(const char* utf8) { return platform::AnsiFromUtf8(utf8); }

class ProductKeyTest : public ::testing::Test {
 protected:
  // Tag may still hold the address of a record local to the test body; left set, a later
  // ProductKeyPath("") would read a destroyed object.
  void TearDown() override { Forms::Application->Tag = 0; }
};

TEST_F(ProductKeyTest, FourWaysOfNamingTheProduct) {
  struct Case {
    const char* product;
    const char* path;
  };
  // A lone backslash already ends with a backslash, so it counts as a complete path and gets no
  // prefix.
  const Case cases[] = {
      {"", "SOFTWARE\\Orvantis\\Quillmark\\"},
      {"Other", "SOFTWARE\\Orvantis\\Other\\"},
      {"SOFTWARE\\Other\\X\\", "SOFTWARE\\Other\\X\\"},
      {"\\", "\\"},
      {"发票", "SOFTWARE\\Orvantis\\发票\\"},
      // The last byte is 0x5C but the last character is 乗: a product name.
      {"乗", "SOFTWARE\\Orvantis\\乗\\"},
      {"路径\\", "路径\\"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.product);
    EXPECT_EQ(ProductKeyPath(N(c.product)), N(c.path));
  }
}

TEST_F(ProductKeyTest, TheHostsRecordIsReadOnEveryCall) {
  Forms::THostProductKey record;
  record.KeyPath = "SOFTWARE\\Host\\Product";
  Forms::Application->Tag = reinterpret_cast<std::intptr_t>(&record);
  EXPECT_EQ(ProductKeyPath(""), "SOFTWARE\\Host\\Product\\");
  EXPECT_EQ(ProductKeyPath("Other"), "SOFTWARE\\Orvantis\\Other\\");  // only for an empty product
  record.KeyPath = "SOFTWARE\\Host\\Changed";
  EXPECT_EQ(ProductKeyPath(""), "SOFTWARE\\Host\\Changed\\");
  record.KeyPath = "";  // an empty record publishes nothing
  EXPECT_EQ(ProductKeyPath(""), "SOFTWARE\\Orvantis\\Quillmark\\");
  Forms::Application->Tag = 0;
  EXPECT_EQ(ProductKeyPath(""), "SOFTWARE\\Orvantis\\Quillmark\\");
}

TEST_F(ProductKeyTest, SetHostProductKeyPublishesAndWithdraws) {
  // The setter strips the trailing backslash and ProductKeyPath adds one back, so the result ends
  // with one, not two.
  SetHostProductKey("SOFTWARE\\Host\\Product\\");
  EXPECT_NE(Forms::Application->Tag, 0);
  EXPECT_EQ(ProductKeyPath(""), "SOFTWARE\\Host\\Product\\");
  // The stripping loop must go by characters: cutting the final 0x5C byte here would leave half of
  // 乗.
  SetHostProductKey(N("SOFTWARE\\Host\\乗").c_str());
  EXPECT_EQ(ProductKeyPath(""), N("SOFTWARE\\Host\\乗\\"));
  SetHostProductKey("");
  EXPECT_EQ(Forms::Application->Tag, 0);
  SetHostProductKey("SOFTWARE\\Host");
  // Null withdraws the key published just before, as an empty string does.
  SetHostProductKey(nullptr);
  EXPECT_EQ(ProductKeyPath(""), "SOFTWARE\\Orvantis\\Quillmark\\");
}

}  // namespace
}  // namespace settings
