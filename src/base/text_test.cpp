/*
 * Unit tests for the text helpers, each comparing fixed inputs with expected results: the
 * white-space table, UTF-8 validity, decoding in both directions, trimming, lossy repair and ASCII
 * case folding. Round-trip inputs come from append_utf8, so the decoders are checked against a
 * separate encoder.
 */
#include "base/text.hpp"

#include <gtest/gtest.h>

#include "base/test_util.hpp"

namespace lorvane::text {
namespace {

TEST(WhiteSpace, ExactlyTheTwentyFiveCodePoints) {
  int count = 0;
  // Scans every value up to U+10FFFF, surrogates included. The kWhiteSpace ranges hold
  // 5+1+1+1+1+11+2+1+1+1 = 25, so adding or widening a range changes the count.
  for (char32_t cp = 0; cp <= 0x10FFFF; ++cp) count += is_white_space(cp);
  EXPECT_EQ(count, 25);
  EXPECT_TRUE(is_white_space(0x3000));
  EXPECT_TRUE(is_white_space(0x85));
  EXPECT_FALSE(is_white_space(0x180E));  // Mongolian vowel separator: not White_Space
  EXPECT_FALSE(is_white_space(0x200B));  // zero width space
  EXPECT_FALSE(is_white_space(0xFEFF));
}

TEST(Utf8, Validity) {
  struct Case {
    const char* name;
    std::string bytes;
    bool valid;
  };
  // Each case pairs raw bytes with the expected verdict, and SCOPED_TRACE labels a failure with
  // its name. The NUL case is built with an explicit length of 3 because a plain literal would
  // stop at the NUL.
  const Case cases[] = {
      {"empty", "", true},
      {"ascii", "hello world, long enough for the fast path", true},
      {"two byte", "\xC3\xA9", true},
      {"three byte", "\xE2\x82\xAC", true},
      {"four byte max", "\xF4\x8F\xBF\xBF", true},
      {"overlong two byte", "\xC0\xAF", false},
      {"overlong three byte", "\xE0\x80\xAF", false},
      {"overlong four byte", "\xF0\x80\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"above max", "\xF4\x90\x80\x80", false},
      {"truncated", "abc\xE2\x82", false},
      {"truncated after a run of ASCII", "abcdefgh\xE2\x82", false},
      {"invalid within a run of ASCII", "abcdefghij\xFFklmnopqrstu", false},
      {"sequence across eight-byte steps", "abcdefg\xE2\x82\xACijklmnop", true},
      {"lone continuation", "\x80", false},
      {"invalid lead", "\xFF", false},
      {"nul is valid", std::string("a\0b", 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
}

TEST(Utf8, DecodeEncodeRoundTrip) {
  // One code point for each branch of append_utf8: below 0x80, below 0x800, below 0x10000 and
  // above.
  for (char32_t cp : {char32_t(0x41), char32_t(0xE9), char32_t(0x20AC), char32_t(0x1F600)}) {
    std::string s;
    lorvane::testing::append_utf8(s, cp);
    std::size_t pos = 0;
    EXPECT_EQ(decode_utf8(s, pos), cp);
    // pos must land exactly at the end, and end back at 0, so both decoders consume the whole
    // sequence.
    EXPECT_EQ(pos, s.size());
    std::size_t end = s.size();
    EXPECT_EQ(decode_utf8_backward(s, end), cp);
    EXPECT_EQ(end, 0u);
  }
  // Six bytes, of which three are not continuation bytes, so the count is three.
  EXPECT_EQ(count_code_points("a\xC3\xA9\xE2\x82\xAC"), 3u);
}

TEST(Trim, UnicodeWhiteSpaceAtBothEnds) {
  EXPECT_EQ(trim("  a b \t"), "a b");
  EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");
  EXPECT_EQ(trim("\xE1\xA0\x8Ex"), "\xE1\xA0\x8Ex");  // U+180E stays
  EXPECT_EQ(trim_start(" \n x "), "x ");
  EXPECT_EQ(trim_end(" x \r"), " x");
  EXPECT_TRUE(is_blank(""));
  EXPECT_TRUE(is_blank(" \xC2\xA0 "));
  EXPECT_FALSE(is_blank(" . "));
}

TEST(LossyUtf8, ReplacesEachIllFormedPart) {
  EXPECT_EQ(lossy_utf8("ok"), "ok");
  // The literal is split so that the escape \xFF does not also take b as a hex digit.
  EXPECT_EQ(lossy_utf8("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
  EXPECT_EQ(lossy_utf8("\x80\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD");
  // 0x82 is in the range 0x80–0xBF, so it is consumed with 0xE2 and the pair gives a single
  // replacement, while x is kept.
  EXPECT_EQ(lossy_utf8("\xE2\x82" "x"), "\xEF\xBF\xBD" "x");
  EXPECT_EQ(lossy_utf8("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

// Only A-Z fold: the bytes next to them (where a fold by setting bit 5 would also match)
// and the bytes of non-ASCII letters stay as they are.
TEST(AsciiCase, OnlyTheTwentySixLettersFold) {
  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
  };
  const Case cases[] = {
      {"Author", "author", true},   {"AUTHOR", "aUtHoR", true}, {"author", "authors", false},
      {"@", "`", false},            {"[", "{", false},          {"Z", "z", true},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é
      {"", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + std::string(c.b));
    EXPECT_EQ(equals_ignoring_ascii_case(c.a, c.b), c.equal);
    // Both argument orders are checked.
    EXPECT_EQ(equals_ignoring_ascii_case(c.b, c.a), c.equal);
  }
}

}  // namespace
}  // namespace lorvane::text
