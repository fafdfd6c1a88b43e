/*
 * Recognises the plain spellings of YAML null, booleans, integers and floats, and writes floats
 * and texts back out for messages. parse_digits reads integers into 128-bit magnitudes.
 * unsigned_int and negative_int then sort those magnitudes into the 64-bit kinds of YamlInt or the
 * wide kinds that carry a decimal text. is_decimal_number checks float texts before
 * std::from_chars converts them, and decimal_magnitude tells an overflowing out-of-range result
 * from an underflowing one. append_quoted_text escapes every character that would not show as
 * itself, going by ICU general categories.
 */
#include "inject/yaml_scalar.hpp"

#include <unicode/uchar.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "base/decimal.hpp"
#include "base/text.hpp"

namespace lorvane::inject {
namespace {

// 128-bit arithmetic for the integers just beyond 64 bits, which are load errors that
// print their value.
__extension__ typedef unsigned __int128 Wide;

// kWideMax bounds parse_digits; the two limits are the largest negative magnitudes of int64 and
// int128, one more than their positive maxima.
constexpr Wide kWideMax = ~Wide(0);
constexpr Wide kNegativeLimit = Wide(1) << 63;       // magnitude of -2^63
constexpr Wide kWideNegativeLimit = Wide(1) << 127;  // magnitude of -2^127

bool starts_with_sign(std::string_view s) { return !s.empty() && (s[0] == '+' || s[0] == '-'); }

// At least one digit of `radix` and nothing else, within 128 bits. Stops at the first
// fault, so a long token costs one pass at most.
std::optional<Wide> parse_digits(std::string_view digits, unsigned radix) {
  // An empty digit run, as after "0x" or "-", is no number.
  if (digits.empty()) return std::nullopt;
  Wide value = 0;
  for (const char c : digits) {
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a') + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A') + 10;
    } else {
      return std::nullopt;
    }
    // Letters a-f pass the character check for every radix, so this rejects digits too large for
    // the base: "0b2" and "0o8" fail here.
    if (d >= radix) return std::nullopt;
    // Overflow test before multiplying: value*radix+d fits in 128 bits exactly when value <=
    // (max-d)/radix under integer division.
    if (value > (kWideMax - d) / radix) return std::nullopt;
    value = value * radix + d;
  }
  return value;
}

// Writes digits backwards from the buffer's end; 40 bytes cover the 39 digits of 2^128-1, and the
// do-while still yields "0" for zero.
std::string wide_to_decimal(Wide value) {
  char buf[40];
  char* end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + static_cast<int>(value % 10));
    value /= 10;
  } while (value != 0);
  return std::string(p, end);
}

YamlInt unsigned_int(Wide magnitude) {
  YamlInt result;
  if (magnitude <= std::numeric_limits<std::uint64_t>::max()) {
    result.kind = YamlInt::Kind::kUnsigned;
    result.unsigned_value = static_cast<std::uint64_t>(magnitude);
  } else {
    result.kind = YamlInt::Kind::kWideUnsigned;
    result.decimal = wide_to_decimal(magnitude);
  }
  return result;
}

// 1..2^63 becomes kNegative, magnitudes up to 2^127 become kWideNegative, and anything larger
// keeps the default kNone, so it is no integer.
YamlInt negative_int(Wide magnitude) {
  YamlInt result;
  if (magnitude == 0) {
    result.kind = YamlInt::Kind::kUnsigned;  // -0 is the unsigned zero
  } else if (magnitude <= kNegativeLimit) {
    result.kind = YamlInt::Kind::kNegative;
    // Two's complement negation in unsigned arithmetic, defined also for -2^63.
    result.negative_value = static_cast<std::int64_t>(~static_cast<std::uint64_t>(magnitude) + 1u);
  } else if (magnitude <= kWideNegativeLimit) {
    result.kind = YamlInt::Kind::kWideNegative;
    result.decimal = "-" + wide_to_decimal(magnitude);
  }
  return result;
}

struct Prefix {
  std::string_view text;
  unsigned radix;
};
// Only lowercase prefixes match, so "0X1F" is not prefixed and then fails as a decimal.
constexpr Prefix kPrefixes[] = {{"0x", 16}, {"0o", 8}, {"0b", 2}};

// The decimal exponent E of a validated decimal number text with a nonzero digit, such
// that its value lies in [10^(E-1), 10^E). Saturates far beyond the double range.
long long decimal_magnitude(std::string_view s) {
  // int_digits counts digits before the point and first_nonzero indexes the first nonzero mantissa
  // digit. For "0.05e3": int_digits 1, first_nonzero 2 and exponent 3 give 2, and 50 lies in [10,
  // 100).
  std::size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  long long int_digits = 0;
  long long first_nonzero = -1;  // position among all mantissa digits
  long long position = 0;
  bool in_fraction = false;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      in_fraction = true;
      continue;
    }
    if (!in_fraction) ++int_digits;
    if (first_nonzero < 0 && s[i] != '0') first_nonzero = position;
    ++position;
  }
  // An all-zero mantissa returns a very small exponent, so the caller treats it as underflow to
  // zero.
  if (first_nonzero < 0) return std::numeric_limits<int>::min();  // zero
  long long exponent = 0;
  if (i < s.size()) {
    ++i;
    bool negative = false;
    // The text was validated, so a digit always follows 'e' and its sign, and s[i] here is in
    // range.
    if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
    for (; i < s.size(); ++i) {
      // Exponent digits stop accumulating past a billion, so the sum cannot overflow long long and
      // the result saturates.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (negative) exponent = -exponent;
  }
  return int_digits - first_nonzero + exponent;
}

// Whether `s` is a decimal number: '-'? (digits ('.' digits?)? | '.' digits), then an
// optional exponent 'e'/'E', sign, digits.
bool is_decimal_number(std::string_view s) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - start;
  };
  if (i < s.size() && s[i] == '-') ++i;
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // "." and "-" alone have no mantissa digit.
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  // Anything left over, such as the second point of "2.3.1", fails here.
  return i == s.size();
}

// Collects hex digits lowest first, then copies them out in reverse with no padding; 8 slots hold
// all 32 bits.
void append_hex_escape(std::string& out, char32_t cp) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u{";
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kHex[cp & 0xFu];
    cp >>= 4;
  } while (cp != 0);
  while (n > 0) out += buf[--n];
  out += '}';
}

// Printable ASCII shows as itself; C0, DEL and C1 never do; other characters go by ICU's general
// category, and a Grapheme_Extend mark fails only when it is first.
bool shows_as_itself(char32_t cp, bool first) {
  if (cp >= 0x20 && cp < 0x7F) return true;
  if (cp < 0xA0) return false;  // C0, DEL, C1
  switch (u_charType(static_cast<UChar32>(cp))) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      break;
  }
  return !(first && u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_GRAPHEME_EXTEND));
}

// Expects valid UTF-8, which append_quoted_text ensures before calling.
void append_quoted_valid(std::string& out, std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Copy the run of plain printable ASCII in one go.
    std::size_t run = pos;
    while (run < text.size()) {
      const auto b = static_cast<unsigned char>(text[run]);
      if (b < 0x20 || b >= 0x7F || b == '"' || b == '\\') break;
      ++run;
    }
    out.append(text, pos, run - pos);
    if (run == text.size()) break;
    // first is true only when no byte precedes the character, so a mark after a copied run or an
    // earlier escape is not first.
    const bool first = run == 0;
    pos = run;
    const std::size_t start = pos;
    // decode_utf8 advances pos past the character, so start..pos is its byte sequence, copied
    // unchanged when it shows.
    const char32_t cp = text::decode_utf8(text, pos);
    switch (cp) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case 0:
        out += "\\0";
        break;
      default:
        if (shows_as_itself(cp, first)) {
          out.append(text, start, pos - start);
        } else {
          append_hex_escape(out, cp);
        }
    }
  }
}

}  // namespace

bool is_yaml_null(std::string_view text) {
  return text == "~" || text == "null" || text == "Null" || text == "NULL";
}

std::optional<bool> parse_yaml_bool(std::string_view text) {
  if (text == "true" || text == "True" || text == "TRUE") return true;
  if (text == "false" || text == "False" || text == "FALSE") return false;
  return std::nullopt;
}

bool is_leading_zero_decimal(std::string_view text) {
  // One sign is skipped, so "+00" and "-012" count, while "+-01" leaves "-01", which fails the
  // first-digit check.
  if (starts_with_sign(text)) text.remove_prefix(1);
  if (text.size() < 2 || text[0] != '0') return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// A leading '-' is handled on its own so the magnitude can go to negative_int; a leading '+' is
// just dropped.
YamlInt parse_yaml_int(std::string_view text) {
  if (!text.empty() && text[0] == '-') {
    const std::string_view rest = text.substr(1);
    for (const Prefix& prefix : kPrefixes) {
      // substr clamps its count, so texts shorter than two bytes simply match no prefix.
      if (rest.substr(0, 2) != prefix.text) continue;
      // A prefixed text that is no number here is no decimal either: it holds a letter.
      if (const auto magnitude = parse_digits(rest.substr(2), prefix.radix)) {
        return negative_int(*magnitude);
      }
      return {};
    }
    // The whole text is checked here; "-0" has one digit, so it passes on and reads as unsigned
    // zero.
    if (is_leading_zero_decimal(text)) return {};
    if (const auto magnitude = parse_digits(rest, 10)) return negative_int(*magnitude);
    return {};
  }
  const std::string_view unpositive = !text.empty() && text[0] == '+' ? text.substr(1) : text;
  for (const Prefix& prefix : kPrefixes) {
    if (unpositive.substr(0, 2) != prefix.text) continue;
    const std::string_view digits = unpositive.substr(2);
    if (starts_with_sign(digits)) return {};
    if (const auto magnitude = parse_digits(digits, prefix.radix)) {
      return unsigned_int(*magnitude);
    }
    return {};
  }
  // text may still begin with '+', which is_leading_zero_decimal strips itself.
  if (is_leading_zero_decimal(text)) return {};
  // parse_digits refuses a second sign along with every other non-digit.
  if (const auto magnitude = parse_digits(unpositive, 10)) return unsigned_int(*magnitude);
  return {};
}

std::optional<double> parse_yaml_float(std::string_view text) {
  // Applied to the whole text, so "00.5" and "010e1" still parse: they hold non-digits and are no
  // leading-zero decimals.
  if (is_leading_zero_decimal(text)) return std::nullopt;
  std::string_view unpositive = text;
  if (!text.empty() && text[0] == '+') {
    unpositive = text.substr(1);
    if (starts_with_sign(unpositive)) return std::nullopt;
  }
  // Infinity takes an optional '+', but NaN must be unsigned, so "+.nan" and "-.nan" fall through
  // to validation and fail.
  if (unpositive == ".inf" || unpositive == ".Inf" || unpositive == ".INF") {
    return std::numeric_limits<double>::infinity();
  }
  if (text == "-.inf" || text == "-.Inf" || text == "-.INF") {
    return -std::numeric_limits<double>::infinity();
  }
  if (text == ".nan" || text == ".NaN" || text == ".NAN") {
    return std::numeric_limits<double>::quiet_NaN();
  }
  // Validate first: from_chars also takes "inf", "nan" and stops early on "1e" or "0x".
  if (!is_decimal_number(unpositive)) return std::nullopt;
  double value = 0;
  const char* const first = unpositive.data();
  const char* const last = first + unpositive.size();
  // chars_format::general accepts fixed and scientific forms but no hex, matching what was
  // validated.
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec == std::errc::result_out_of_range) {
    // Too large is no float (its value would be infinite); too small rounds to zero.
    if (decimal_magnitude(unpositive) > 0) return std::nullopt;
    // Underflow keeps the sign: "-1e-400" gives -0.0.
    return unpositive[0] == '-' ? -0.0 : 0.0;
  }
  if (result.ec != std::errc() || result.ptr != last || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// The exponent printed is d.point - 1: 1e16 prints "1e16", so its point is 17, one past the fixed
// range, and 1e-5 with point -4 is the smallest power kept fixed.
void append_float_shortest(std::string& out, double value) {
  if (std::isnan(value)) {
    out += ".nan";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-.inf" : ".inf";
    return;
  }
  const ShortestDigits d = shortest_digits(value);
  if (d.negative) out += '-';
  // Zero is checked after the sign is written, so -0.0 prints "-0.0".
  if (value == 0) {
    out += "0.0";
    return;
  }
  const std::string_view digits = d.text();
  if (d.point > -5 && d.point <= 16) {
    append_fixed(out, digits, d.point);
  } else {
    // Scientific form: the first digit, then the rest after a point when there are more; digits
    // "15" with point 21 give "1.5e20".
    out += digits[0];
    if (d.count > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(d.point - 1);
  }
}

// Never uses an exponent, so the text can be long: the largest double takes 311 characters.
void append_float_plain(std::string& out, double value) {
  if (std::isnan(value)) {
    out += "NaN";
    return;
  }
  if (std::isinf(value)) {
    out += value < 0 ? "-inf" : "inf";
    return;
  }
  const ShortestDigits d = shortest_digits(value);
  if (d.negative) out += '-';
  append_fixed(out, d.text(), d.point);
}

void append_quoted_text(std::string& out, std::string_view text) {
  // Reserves for the plain case, the text plus two quotes; escapes grow the string further.
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  // Invalid input is first made valid with U+FFFD, so append_quoted_valid decodes only valid
  // UTF-8.
  if (text::is_valid_utf8(text)) {
    append_quoted_valid(out, text);
  } else {
    append_quoted_valid(out, text::lossy_utf8(text));
  }
  out += '"';
}

}  // namespace lorvane::inject
