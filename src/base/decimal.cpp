/*
 * Breaks a double into its shortest round-trip digits and a decimal point position, then writes
 * such digits without an exponent.
 */
#include "base/decimal.hpp"

#include <charconv>

namespace lorvane {
namespace {

void append_zeros(std::string& out, int count) {
  if (count > 0) out.append(static_cast<std::size_t>(count), '0');
}

}  // namespace

ShortestDigits shortest_digits(double value) {
  // The shortest round-trip digits in scientific form, e.g. "-1.2345e+07".
  char buf[64];
  const auto result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  ShortestDigits d;
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  for (; p < result.ptr && *p != 'e'; ++p) {
    // Skips the point, so only the digits are kept.
    if (*p != '.') d.digits[d.count++] = *p;
  }
  int exponent = 0;
  // from_chars takes no leading '+', so it is skipped; a '-' is parsed.
  std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), result.ptr, exponent);
  // For "-1.2345e+07" the exponent is 7, so point is 8: 0.12345 x 10^8.
  d.point = exponent + 1;
  return d;
}

void append_fixed(std::string& out, std::string_view digits, int point) {
  const auto count = static_cast<int>(digits.size());
  if (point <= 0) {
    out += "0.";
    // Digits "12345" at point -2 give "0.0012345".
    append_zeros(out, -point);
    out += digits;
  } else if (point < count) {
    out += digits.substr(0, static_cast<std::size_t>(point));
    out += '.';
    out += digits.substr(static_cast<std::size_t>(point));
  } else {
    out += digits;
    // Digits "12345" at point 8 give "12345000.0".
    append_zeros(out, point - count);
    out += ".0";
  }
}

}  // namespace lorvane
