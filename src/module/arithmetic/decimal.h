// Exact decimal numbers of any length for the statements' arithmetic: amounts
// are added as the digit strings the source writes, never through binary
// floating point, so that a total one cent off is told from one that holds.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace arithmetic {

class Decimal {
 public:
  Decimal() = default;  // 0

  // An amount as a statement writes it: blanks (space, tab, CR, LF) around it
  // are ignored; then an optional sign ('+' or '-'), one or more ASCII digits,
  // and optionally a '.' followed by one or more digits. Empty (or blank) text
  // is 0. Anything else (".5", "5.", "1,000.00", "(5.00)", "1e3", a second
  // sign) is no number: nullopt. The length is not bounded.
  static std::optional<Decimal> Parse(std::u16string_view text);

  Decimal operator+(const Decimal& other) const;
  Decimal operator-(const Decimal& other) const;
  // Equal in value: 5.1 == 5.10, -0 == 0.
  bool operator==(const Decimal& other) const;

  // Digits after the point as written (or as the widest operand of a sum).
  std::size_t scale() const { return scale_; }

  // ASCII, with at least `scale` digits after the point (the own scale when it
  // is wider), a leading '-' for a value below 0 and never "-0".
  std::string ToString(std::size_t scale = 0) const;

 private:
  Decimal(bool negative, std::string digits, std::size_t scale);
  Decimal Aligned(std::size_t scale) const;
  bool IsZero() const { return digits_.empty(); }

  bool negative_ = false;
  // The value times 10^scale_ as decimal digits, most significant first,
  // without leading zeros: empty for 0.
  std::string digits_;
  std::size_t scale_ = 0;
};

}  // namespace arithmetic
