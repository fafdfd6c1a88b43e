#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The decimal form of a floating-point number, shared by the JSON writer and the YAML
// floats: the shortest digits that read back to the same value, laid out without an
// exponent where the caller wants that.
namespace lorvane {

/// value = (negative ? -1 : 1) x 0.DIGITS x 10^point, with the fewest digits that read
/// back to `value`.
struct ShortestDigits {
  bool negative = false;
  char digits[24] = {};
  int count = 0;
  int point = 0;
  std::string_view text() const { return {digits, static_cast<std::size_t>(count)}; }
};

/// REQUIRES: `value` is finite.
ShortestDigits shortest_digits(double value);

/// 0.DIGITS x 10^point without an exponent: "0.000DIGITS", "DIG.ITS" or "DIGITS000.0".
void append_fixed(std::string& out, std::string_view digits, int point);

}  // namespace lorvane
