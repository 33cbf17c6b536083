/*
 * Computes with signed decimals held as digit strings plus a count of digits after the point.
 * Parse turns text into that form; addition aligns both operands to the wider scale and then adds
 * or subtracts their magnitudes by sign, while subtraction and equality are built on addition. The
 * magnitude helpers know nothing of scale, so operands must be aligned first. They also rely on
 * zero being the empty string and on no other value having leading zeros.
 */
#include "arithmetic/decimal.h"

#include <algorithm>
#include <utility>

#include "arithmetic/blanks.h"

namespace arithmetic {
namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::string WithoutLeadingZeros(std::string digits) {
  const std::size_t first = digits.find_first_not_of('0');
  // "007" becomes "7", and "000" becomes the empty string that stands for 0.
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  return digits;
}

// -1, 0, 1 as the magnitude `a` is below, equal to or above `b` (both without
// leading zeros).
int CompareMagnitudes(const std::string& a, const std::string& b) {
  // Without leading zeros the longer string is the larger number; at equal length, text order is
  // numeric order.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  const int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

std::string AddMagnitudes(const std::string& a, const std::string& b) {
  std::string sum;
  sum.reserve(std::max(a.size(), b.size()) + 1);
  int carry = 0;
  // The carry keeps the loop going past both operands: 99 + 1 yields the digits 0, 0, 1 from the
  // right, reversed to "100".
  for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
    int digit = carry;
    if (i < a.size()) digit += a[a.size() - 1 - i] - '0';
    if (i < b.size()) digit += b[b.size() - 1 - i] - '0';
    sum.push_back(static_cast<char>('0' + digit % 10));
    carry = digit / 10;
  }
  std::reverse(sum.begin(), sum.end());
  return WithoutLeadingZeros(std::move(sum));
}

// Precondition: `a` is at least `b`.
std::string SubtractMagnitudes(const std::string& a, const std::string& b) {
  std::string difference;
  difference.reserve(a.size());
  int borrow = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // One borrow is enough, as the digit is at least 0 - 1 - 9 = -10. For 100 - 1 the digits from
    // the right are 9, 9, 0, and the leading zero is removed at the end.
    int digit = (a[a.size() - 1 - i] - '0') - borrow;
    if (i < b.size()) digit -= b[b.size() - 1 - i] - '0';
    borrow = digit < 0 ? 1 : 0;
    difference.push_back(static_cast<char>('0' + digit + 10 * borrow));
  }
  std::reverse(difference.begin(), difference.end());
  return WithoutLeadingZeros(std::move(difference));
}

}  // namespace

// The sign of a zero is dropped here, so no operation can produce "-0". The test reads `digits`
// before it is moved from, which depends on negative_ being declared ahead of digits_ in the
// class.
Decimal::Decimal(bool negative, std::string digits, std::size_t scale)
    : negative_(negative && !digits.empty()), digits_(std::move(digits)), scale_(scale) {}

std::optional<Decimal> Decimal::Parse(std::u16string_view text) {
  text = WithoutBlanksAround(text);
  if (text.empty()) return Decimal();

  bool negative = false;
  if (text.front() == u'+' || text.front() == u'-') {
    negative = text.front() == u'-';
    text.remove_prefix(1);
  }
  const std::size_t point = text.find(u'.');
  // Without a point the position is npos, and substr takes the whole text.
  const std::u16string_view whole = text.substr(0, point);
  const std::u16string_view fraction =
      point == std::u16string_view::npos ? std::u16string_view() : text.substr(point + 1);
  if (whole.empty() || !std::all_of(whole.begin(), whole.end(), IsDigit)) return std::nullopt;
  if (point != std::u16string_view::npos &&
      (fraction.empty() || !std::all_of(fraction.begin(), fraction.end(), IsDigit))) {
    return std::nullopt;
  }
  std::string digits;
  digits.reserve(whole.size() + fraction.size());
  for (char16_t c : whole) digits.push_back(static_cast<char>(c));
  for (char16_t c : fraction) digits.push_back(static_cast<char>(c));
  // "-42360.00" is stored as negative, "4236000", scale 2; "0.01" as "1", scale 2.
  return Decimal(negative, WithoutLeadingZeros(std::move(digits)), fraction.size());
}

Decimal Decimal::Aligned(std::size_t scale) const {
  // A zero only changes its scale: appended zeros would make its digits non-empty and IsZero
  // false. A narrower scale than the own one is ignored, so no digits are lost.
  if (scale <= scale_ || IsZero()) return Decimal(negative_, digits_, std::max(scale, scale_));
  return Decimal(negative_, digits_ + std::string(scale - scale_, '0'), scale);
}

Decimal Decimal::operator+(const Decimal& other) const {
  const std::size_t scale = std::max(scale_, other.scale_);
  const Decimal a = Aligned(scale);
  const Decimal b = other.Aligned(scale);
  if (a.negative_ == b.negative_) {
    return Decimal(a.negative_, AddMagnitudes(a.digits_, b.digits_), scale);
  }
  // With unlike signs the larger magnitude gives the sign: 5 - 7.25 compares "500" with "725" and
  // yields -2.25.
  const int order = CompareMagnitudes(a.digits_, b.digits_);
  if (order == 0) return Decimal(false, {}, scale);
  return order > 0 ? Decimal(a.negative_, SubtractMagnitudes(a.digits_, b.digits_), scale)
                   : Decimal(b.negative_, SubtractMagnitudes(b.digits_, a.digits_), scale);
}

Decimal Decimal::operator-(const Decimal& other) const {
  return *this + Decimal(!other.negative_, other.digits_, other.scale_);
}

bool Decimal::operator==(const Decimal& other) const { return (*this - other).IsZero(); }

std::string Decimal::ToString(std::size_t scale) const {
  const Decimal shown = Aligned(scale);
  std::string digits = shown.digits_;
  // At least one digit before the point.
  if (digits.size() <= shown.scale_) digits.insert(0, shown.scale_ + 1 - digits.size(), '0');
  if (shown.scale_ > 0) digits.insert(digits.size() - shown.scale_, 1, '.');
  return shown.negative_ ? "-" + digits : digits;
}

}  // namespace arithmetic
