/*
 * Exercises Decimal through its public interface. A parameterised table covers which texts Parse
 * accepts or refuses, and separate tests cover sums, equality and very long amounts. Most results
 * are compared as text, because operator== ignores the scale and would not notice a lost or added
 * trailing zero.
 */
#include "arithmetic/decimal.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace arithmetic {
namespace {

struct ParseCase {
  const char* name;
  std::u16string text;
  const char* shown;  // ToString(), or nullptr: no number
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ParseCase. A failing case is then shown by its name.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class DecimalParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DecimalParseTest, ReadsTheAmountOrRefusesIt) {
  const std::optional<Decimal> value = Decimal::Parse(GetParam().text);
  if (!GetParam().shown) {
    // The streamed part is evaluated only when the expectation fails, that is, when there is a
    // value to show.
    EXPECT_FALSE(value.has_value()) << value->ToString();
  } else {
    // ASSERT ends the test here, so the next line never dereferences an empty optional.
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(value->ToString(), GetParam().shown);
  }
}

// The case names become part of the test names, so they must be unique and consist of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Amounts, DecimalParseTest,
    ::testing::Values(
        ParseCase{"plain", u"816785.63", "816785.63"}, ParseCase{"integer", u"300000", "300000"},
        ParseCase{"negative", u"-42360.00", "-42360.00"}, ParseCase{"plus_sign", u"+5.10", "5.10"},
        ParseCase{"leading_zeros", u"007.50", "7.50"}, ParseCase{"negative_zero", u"-0.00", "0.00"},
        ParseCase{"blanks_around", u" \t\r\n12.00\n  ", "12.00"}, ParseCase{"empty", u"", "0"},
        ParseCase{"blank", u"   ", "0"}, ParseCase{"no_whole_part", u".5", nullptr},
        ParseCase{"no_fraction", u"5.", nullptr},
        ParseCase{"thousands_separator", u"1,000.00", nullptr},
        ParseCase{"decimal_comma", u"5,10", nullptr}, ParseCase{"brackets", u"(5.00)", nullptr},
        ParseCase{"exponent", u"1e3", nullptr}, ParseCase{"two_signs", u"--5", nullptr},
        ParseCase{"sign_alone", u"-", nullptr}, ParseCase{"blank_inside", u"1 000", nullptr},
        ParseCase{"fullwidth_digits", u"\uFF11\uFF12", nullptr},
        ParseCase{"two_points", u"1.2.3", nullptr}, ParseCase{"text", u"N/A", nullptr}),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

// Dereferences without a check, so it is meant for literals that Parse accepts.
Decimal D(const std::u16string& text) { return *Decimal::Parse(text); }

TEST(DecimalTest, AddsAndSubtractsExactlyAcrossSignsAndScales) {
  EXPECT_EQ((D(u"0.1") + D(u"0.2")).ToString(), "0.3");  // no binary rounding
  EXPECT_EQ((D(u"143640.00") - D(u"0")).ToString(), "143640.00");
  EXPECT_EQ((D(u"5") - D(u"7.25")).ToString(), "-2.25");
  EXPECT_EQ((D(u"-5") + D(u"7.25")).ToString(), "2.25");
  EXPECT_EQ((D(u"-1.5") - D(u"2.5")).ToString(), "-4.0");
  // A zero result keeps the wider scale of its operands, hence two digits after the point.
  EXPECT_EQ((D(u"1.00") - D(u"1")).ToString(), "0.00");
  EXPECT_EQ((D(u"99.99") + D(u"0.01")).ToString(), "100.00");
  EXPECT_EQ((D(u"100.00") - D(u"0.01")).ToString(), "99.99");
  EXPECT_EQ(D(u"0.01").ToString(3), "0.010");
  EXPECT_EQ(D(u"-0.5").ToString(), "-0.5");
}

TEST(DecimalTest, ComparesByValue) {
  EXPECT_TRUE(D(u"5.1") == D(u"5.10"));
  EXPECT_TRUE(D(u"-0") == D(u"0.00"));
  EXPECT_FALSE(D(u"816785.64") == D(u"816785.63"));
  // Equal digits with different signs must not compare equal: 1 - (-1) is 2.
  EXPECT_FALSE(D(u"1") == D(u"-1"));
}

// Amounts longer than any machine integer are added digit by digit.
TEST(DecimalTest, AmountsOfAnyLength) {
  const std::u16string nines(400, u'9');
  const std::string one_and_zeros = "1" + std::string(400, '0');
  // The carry runs through all 402 digits and adds one in front.
  EXPECT_EQ((D(nines + u".99") + D(u"0.01")).ToString(), one_and_zeros + ".00");
  EXPECT_EQ((D(nines) - D(nines + u".01")).ToString(), "-0.01");
  const std::u16string long_fraction = u"0." + std::u16string(300, u'0') + u"1";
  // The operand is stored as the single digit "1" with scale 301, so ToString has to put back 301
  // zeros before it can place the point.
  EXPECT_EQ((D(long_fraction) + D(long_fraction)).ToString(), "0." + std::string(300, '0') + "2");
}

}  // namespace
}  // namespace arithmetic
