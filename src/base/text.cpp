/*
 * Checks, measures, trims and repairs UTF-8 text, all built on one private check that gives the
 * length of the well-formed sequence at a position, or 0. is_valid_utf8 and lossy_utf8 step
 * through the bytes with it, and white_space_length runs it before a single decode. The trim
 * functions and count_code_points instead assume valid text and step with the header's decoders.
 */
#include "base/text.hpp"

namespace lorvane::text {
namespace {

// Length of the valid UTF-8 sequence at `pos`, or 0 when the bytes there are not one.
std::size_t valid_sequence_length(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[pos + i]); };
  const std::size_t left = s.size() - pos;
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) return 1;
  const auto is_cont = [&](std::size_t i) { return i < left && (byte(i) & 0xC0u) == 0x80u; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return is_cont(1) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    // byte(1) is read without a bounds check for the range tests below, so a lead byte in the last
    // position is rejected here first.
    if (left < 2) return 0;
    const unsigned char b1 = byte(1);
    if (b0 == 0xE0 && b1 < 0xA0) return 0;   // overlong
    if (b0 == 0xED && b1 >= 0xA0) return 0;  // surrogates
    return is_cont(1) && is_cont(2) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (left < 2) return 0;
    const unsigned char b1 = byte(1);
    if (b0 == 0xF0 && b1 < 0x90) return 0;   // overlong
    if (b0 == 0xF4 && b1 >= 0x90) return 0;  // above U+10FFFF
    return is_cont(1) && is_cont(2) && is_cont(3) ? 4 : 0;
  }
  // Continuation bytes 0x80–0xBF, the leads 0xC0–0xC1 (only overlong forms) and 0xF5–0xFF start no
  // sequence.
  return 0;
}

}  // namespace

Status check_utf8(std::string_view bytes) {
  if (!is_valid_utf8(bytes)) return Error("stream did not contain valid UTF-8");
  return {};
}

bool is_valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const std::size_t len = valid_sequence_length(bytes, pos);
    // One ill-formed or truncated sequence anywhere makes the whole input invalid; empty input is
    // valid.
    if (len == 0) return false;
    pos += len;
  }
  return true;
}

std::size_t white_space_length(std::string_view s, std::size_t pos) {
  const std::size_t length = valid_sequence_length(s, pos);
  // Checking first lets decode_utf8, which requires valid text, run on just this one sequence,
  // even when the rest of s is not valid.
  if (length == 0) return 0;
  std::size_t next = pos;
  return is_white_space(decode_utf8(s, next)) ? length : 0;
}

std::size_t count_code_points(std::string_view s) {
  std::size_t count = 0;
  // Counts the bytes that are not continuation bytes: "a\xC3\xA9" has three bytes but two
  // non-continuation bytes, so the result is 2.
  for (char c : s) count += (static_cast<unsigned char>(c) & 0xC0u) != 0x80u;
  return count;
}

std::string_view trim_start(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size()) {
    std::size_t next = pos;
    if (!is_white_space(decode_utf8(s, next))) break;
    pos = next;
  }
  return s.substr(pos);
}

std::string_view trim_end(std::string_view s) {
  std::size_t end = s.size();
  while (end > 0) {
    std::size_t start = end;
    // Walking back over continuation bytes to the lead byte, each step drops one whole trailing
    // character.
    if (!is_white_space(decode_utf8_backward(s, start))) break;
    end = start;
  }
  return s.substr(0, end);
}

std::string lossy_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t len = valid_sequence_length(bytes, pos);
    if (len != 0) {
      out.append(bytes.substr(pos, len));
      pos += len;
      continue;
    }
    // One U+FFFD per maximal ill-formed subpart: a valid lead byte takes along the
    // continuation bytes that could still have completed it.
    const auto b0 = static_cast<unsigned char>(bytes[pos]);
    std::size_t need = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    }
    ++pos;
    // Only the first continuation byte has the narrowed lo/hi range. For "\xED\xA0\x80", 0xA0 is
    // above hi 0x9F, so 0xED alone becomes one U+FFFD, and the two leftover bytes then get one
    // each.
    for (std::size_t i = 0; i < need && pos < bytes.size(); ++i) {
      const auto b = static_cast<unsigned char>(bytes[pos]);
      if (b < lo || b > hi) break;
      ++pos;
      lo = 0x80;
      hi = 0xBF;
    }
    out += "\xEF\xBF\xBD";
  }
  return out;
}

}  // namespace lorvane::text
