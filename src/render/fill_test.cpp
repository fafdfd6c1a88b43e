#include "render/fill.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "render/templates.hpp"
#include "render/testing/reference.hpp"

namespace lorvane::render {
namespace {

struct Pair {
  std::string placeholder;
  std::string value;
};

using reference::fill_template;

std::vector<reference::Placeholder> as_placeholders(const std::vector<Pair>& pairs) {
  std::vector<reference::Placeholder> out;
  for (const Pair& p : pairs) out.emplace_back(p.placeholder, p.value);
  return out;
}

/// Fills with the rope through `write_fill`, the pair at `deferred` (if any) given as the
/// deferred value. Returns what lands after "PRE" in the output; `refilled` tells whether
/// the fill had to be done again with the value as a text.
std::string rope_fill(const std::string& tmpl, const std::vector<Pair>& pairs,
                      std::size_t deferred = SIZE_MAX, bool* refilled = nullptr,
                      FillBudget* budget = nullptr) {
  FillRope rope(budget);
  int fills = 0;
  std::string out = "PRE";
  write_fill(
      out, rope,
      [&](FillRope& r, const SlotTexts& texts) {
        ++fills;
        r.reset(tmpl);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
          if (i == deferred && !texts[0])
            r.replace_deferred(pairs[i].placeholder);
          else
            r.replace(pairs[i].placeholder, pairs[i].value);
        }
      },
      [&](int, std::string& o) { o += pairs[deferred].value; });
  if (refilled != nullptr) *refilled = fills > 1;
  unseal_placeholders(out);  // as the page does once it is assembled
  return out.substr(3);
}

struct Case {
  const char* name;
  std::string tmpl;
  std::vector<Pair> pairs;
  std::string want;
};

// Within a budget every copy beyond a pair's first is paid for what it adds beyond its
// placeholder; a copy that cannot be stays as written, and a later one that fits is still
// made — the same for plain and deferred values.
TEST(FillBudget, CopiesBeyondTheFirstArePaidForWhatTheyAdd) {
  const std::string seven(7, 'x');  // adds 4 bytes in place of "{A}"
  const std::string tmpl = "{A}{A}{A}{A}|{B}";
  const std::vector<Pair> pairs = {{"{A}", seven}, {"{B}", "{A}"}};
  {
    FillBudget budget(8);  // two more copies
    EXPECT_EQ(rope_fill(tmpl, pairs, SIZE_MAX, nullptr, &budget),
              seven + seven + seven + "{A}|{A}");
    EXPECT_TRUE(budget.refused());
    EXPECT_EQ(budget.remaining(), 0u);
  }
  {
    // A deferred value placed four times is filled as a text, its copies paid the same way.
    FillBudget budget(2);
    EXPECT_EQ(rope_fill("{C}-{C}-{C}-{C}", {{"{C}", "body"}, {"{T}", ""}}, 0, nullptr, &budget),
              "body-body-body-{C}");
  }
  {
    // A refused copy is followed by a smaller one that fits.
    FillBudget budget(5);
    EXPECT_EQ(rope_fill("{A}{A}{A}|{B}{B}", {{"{A}", seven}, {"{B}", "yyyy"}}, SIZE_MAX, nullptr,
                        &budget),
              seven + seven + "{A}|yyyyyyyy");
    EXPECT_EQ(budget.remaining(), 0u);
  }
  {
    FillBudget budget(1);  // not even one more copy of the deferred value
    EXPECT_EQ(rope_fill("<{V}|{V}>", {{"{V}", "value"}}, 0, nullptr, &budget), "<value|{V}>");
  }
  {
    // Exactly enough is enough; the first copy of every pair is free.
    FillBudget budget(12);
    EXPECT_EQ(rope_fill(tmpl, pairs, SIZE_MAX, nullptr, &budget),
              seven + seven + seven + seven + "|{A}");
    EXPECT_FALSE(budget.refused());
  }
  {
    // A copy no longer than its placeholder adds nothing and costs nothing, also from an
    // empty budget: a heading's second "{HLEVEL}" is always closed.
    FillBudget budget(0);
    EXPECT_EQ(rope_fill("<h{H}>{T}</h{H}>", {{"{H}", "2"}, {"{T}", "title"}}, SIZE_MAX, nullptr,
                        &budget),
              "<h2>title</h2>");
    EXPECT_EQ(rope_fill("{V}{V}{V}", {{"{V}", "abc"}}, 0, nullptr, &budget), "abcabcabc");
    EXPECT_FALSE(budget.refused());
  }
  // Without a budget nothing is bounded: the literal fill.
  EXPECT_EQ(rope_fill(tmpl, pairs), *fill_template(tmpl, as_placeholders(pairs)));
}

// A copy the budget refused stays as written to the end: no later pair that names its
// placeholder fills it, in the same fill or in a fill around it.
TEST(FillBudget, ARefusedCopyStaysAsWrittenForLaterPairs) {
  const std::string seven(7, 'x');
  {
    FillBudget budget(0);
    EXPECT_EQ(rope_fill("{A}{A}|{B}", {{"{A}", seven}, {"{B}", "b"}, {"{A}", "later"}}, SIZE_MAX,
                        nullptr, &budget),
              seven + "{A}|b");
  }
  {
    // The refused copy is in the content of an outer fill whose last pair names it.
    FillBudget budget(0);
    FillRope inner(&budget);
    FillRope outer(&budget);
    inner.reset("{A}{A}");
    inner.replace("{A}", seven);
    outer.reset("[{C}]");
    outer.replace_with("{C}", inner);
    outer.replace("{A}", "later");
    std::string out = outer.text();
    EXPECT_NE(out, "[" + seven + "{A}]");  // held sealed until the page is finished
    unseal_placeholders(out);
    EXPECT_EQ(out, "[" + seven + "{A}]");
  }
}

TEST(FillBudget, UnsealingTouchesOnlySealedPlaceholders) {
  std::string text = "{A}" + sealed_placeholder("{CSS_RESET}") + "é" +
                     sealed_placeholder("{X}").substr(0, 2) + sealed_placeholder("{}");
  unseal_placeholders(text);
  EXPECT_EQ(text, "{A}{CSS_RESET}é" + sealed_placeholder("{X}").substr(0, 2) + "{}");
}

TEST(FillBudget, PaymentsAreIndependent) {
  FillBudget budget(10);
  EXPECT_TRUE(budget.pay(4));
  EXPECT_FALSE(budget.pay(7));
  EXPECT_EQ(budget.remaining(), 6u);
  EXPECT_TRUE(budget.pay(6));
  EXPECT_TRUE(budget.refused());
  budget.add(SIZE_MAX);
  EXPECT_EQ(budget.remaining(), SIZE_MAX);
  EXPECT_TRUE(pay_from(nullptr, SIZE_MAX));
}

TEST(WriteFill, ARedoneFillPaysOnce) {
  // The content holds "{Z}", which a later pair would reach: the fill is done again with
  // the content as a text. The budget pays what the content paid for itself (5), the two
  // copies of "{T}" (3 bytes each beyond the placeholder) and the second "zzzz" (1), each
  // once: exactly enough is enough, and one byte less leaves only the last copy as written.
  for (const bool exact : {true, false}) {
    SCOPED_TRACE(exact);
    FillBudget budget(5 + 6 + 1 - (exact ? 0 : 1));
    FillRope rope(&budget);
    int fills = 0;
    std::string out;
    write_fill(
        out, rope,
        [&](FillRope& r, const SlotTexts& texts) {
          ++fills;
          r.reset("{T}{T}{T}|{C}|{Z}");
          r.replace("{T}", "xxxxxx");
          if (texts[0])
            r.replace("{C}", *texts[0]);
          else
            r.replace_deferred("{C}");
          r.replace("{Z}", "zzzz");
        },
        [&](int, std::string& o) {
          o += budget.pay(5) ? "paid{Z}" : "unpaid{Z}";
        });
    unseal_placeholders(out);
    EXPECT_EQ(fills, 2);
    EXPECT_EQ(out, exact ? std::string(18, 'x') + "|paidzzzz|zzzz"
                         : std::string(18, 'x') + "|paidzzzz|{Z}");
    EXPECT_EQ(budget.remaining(), 0u);
  }
}

TEST(WriteFill, ACopyHoldingDeferredContentIsWholeOrItsPlaceholder) {
  // The inner value is "[", the content, "]": a copy of it adds 3 bytes beyond "{X}", of
  // which none are its own text. With 2 the second copy is not made at all; with 3 it is
  // made whole.
  for (const std::size_t bytes : {std::size_t{2}, std::size_t{3}}) {
    SCOPED_TRACE(bytes);
    FillBudget budget(bytes);
    FillRope outer(&budget);
    FillRope inner(&budget);
    std::string out;
    write_fill(
        out, outer,
        [&](FillRope& r, const SlotTexts& texts) {
          inner.reset("[{CONTENT}]");
          if (texts[0])
            inner.replace("{CONTENT}", *texts[0]);
          else
            inner.replace_deferred("{CONTENT}");
          r.reset("{X}{X}");
          r.replace_with("{X}", inner);
        },
        [&](int, std::string& o) { o += "body"; });
    unseal_placeholders(out);
    EXPECT_EQ(out, bytes == 2 ? "[body]{X}" : "[body][body]");
  }
}

TEST(WriteFill, ContentPlacedManyTimesIsPaidLikeText) {
  // A value made only of deferred places has no text of its own, yet every copy of it
  // copies the places: nested, that would multiply them (and the rope's memory) for free.
  // Placed more than once, the content is taken as a text and every copy is paid.
  std::string inner_tmpl;
  for (int i = 0; i < 100; ++i) inner_tmpl += "{V}";
  std::string outer_tmpl;
  for (int i = 0; i < 1000; ++i) outer_tmpl += "{I}";
  FillBudget budget(16000);
  FillRope inner(&budget);
  FillRope outer(&budget);
  std::string out;
  write_fill(
      out, outer,
      [&](FillRope& r, const SlotTexts& texts) {
        inner.reset(inner_tmpl);
        if (texts[0])
          inner.replace("{V}", *texts[0]);
        else
          inner.replace_deferred("{V}");
        r.reset(outer_tmpl);
        r.replace_with("{I}", inner);
      },
      [](int, std::string& o) { o += "vvvv"; });
  // 99 copies of "vvvv" (1 byte each beyond "{V}"), then 40 copies of the 400-byte inner
  // text (397 bytes each beyond "{I}"), out of 16,000.
  EXPECT_TRUE(budget.refused());
  unseal_placeholders(out);
  EXPECT_EQ(out.substr(0, 16400), std::string(16400, 'v'));
  std::string unpaid;
  for (int i = 0; i < 959; ++i) unpaid += "{I}";
  EXPECT_EQ(out.substr(16400), unpaid);
}

TEST(FillRope, MatchesTheLiteralFill) {
  const Case cases[] = {
      {"one pair, twice", "a{X}b{X}c", {{"{X}", "1"}}, "a1b1c"},
      {"value holding its own placeholder is inserted once", "{X}", {{"{X}", "<{X}>"}}, "<{X}>"},
      {"later pair sees earlier value", "{X}", {{"{X}", "{Y}"}, {"{Y}", "y"}}, "y"},
      {"earlier pair does not see later value", "{Y}", {{"{X}", "x"}, {"{Y}", "{X}"}}, "{X}"},
      {"match across template and value",
       "{A}_RESET}",
       {{"{A}", "{CSS"}, {"{CSS_RESET}", "r"}},
       "r"},
      {"match across two values", "{A}{B}", {{"{A}", "{C"}, {"{B}", "SS}"}, {"{CSS}", "!"}}, "!"},
      {"value wholly inside a match", "{C{A}S}", {{"{A}", "S"}, {"{CSS}", "!"}}, "!"},
      {"no overlap, left to right", "{{X}}", {{"{X}", "X"}, {"{X}", "y"}}, "y"},
      {"overlapping candidates", "aaa", {{"aa", "b"}}, "ba"},
      {"empty value removes", "a{X}b", {{"{X}", ""}}, "ab"},
      {"empty placeholder is skipped", "ab", {{"", "x"}}, "ab"},
      {"no occurrence", "abc", {{"{X}", "x"}}, "abc"},
      {"placeholder at both ends", "{X}mid{X}", {{"{X}", "."}}, ".mid."},
      {"emptied text, then a match across the gap", "{C{A}SS}", {{"{A}", ""}, {"{CSS}", "!"}}, "!"},
      {"unknown placeholder stays", "{Q}", {{"{X}", "x"}}, "{Q}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(*fill_template(c.tmpl, as_placeholders(c.pairs)), c.want);
    EXPECT_EQ(rope_fill(c.tmpl, c.pairs), c.want);
    for (std::size_t d = 0; d < c.pairs.size(); ++d) {
      SCOPED_TRACE("deferred pair " + std::to_string(d));
      EXPECT_EQ(rope_fill(c.tmpl, c.pairs, d), c.want);
    }
  }
}

TEST(FillRope, DeferredValueIsWrittenInPlaceUnlessALaterPairReachesIt) {
  bool refilled = false;
  // Last pair: never searched again, written straight in.
  EXPECT_EQ(rope_fill("<{C}>", {{"{T}", "t"}, {"{C}", "{T}"}}, 1, &refilled), "<{T}>");
  EXPECT_FALSE(refilled);
  // A later placeholder inside the deferred text: filled again, with the literal result.
  EXPECT_EQ(rope_fill("<{C}|{T}>", {{"{C}", "a{T}b"}, {"{T}", "t"}}, 0, &refilled), "<atb|t>");
  EXPECT_TRUE(refilled);
  // Braces that cannot become a later placeholder keep the fast path.
  EXPECT_EQ(rope_fill("<{C}|{T}>", {{"{C}", "a{b}{x}"}, {"{T}", "t"}}, 0, &refilled),
            "<a{b}{x}|t>");
  EXPECT_FALSE(refilled);
  // Several places: filled again with the text, whose copies are paid like any value's.
  EXPECT_EQ(rope_fill("{C}-{C}-{C}", {{"{C}", "body"}, {"{T}", ""}}, 0, &refilled),
            "body-body-body");
  EXPECT_TRUE(refilled);
  // No place at all: nothing is produced.
  FillRope rope;
  rope.reset("none");
  rope.replace_deferred("{C}");
  std::string out;
  SlotTexts texts;
  bool produced = false;
  EXPECT_TRUE(rope.append_slots(
      out, [&](int, std::string&) { produced = true; }, texts));
  EXPECT_EQ(out, "none");
  EXPECT_FALSE(produced);
}

TEST(FillRope, NestedRopeCarriesTheDeferredValue) {
  // The layout/base arrangement of the page: the deferred body sits in an inner rope that
  // becomes a value of the outer one, and pairs of both count as later pairs.
  for (const std::string body : {"plain", "has {Z} inside", "ends {Z", "{BODY}", ""}) {
    SCOPED_TRACE(body);
    const std::string inner_tmpl = "[{CONTENT}{BODY}]";
    const std::string outer_tmpl = "{TITLE}<{BODY}>{Z}";
    const std::string literal_inner =
        *fill_template(inner_tmpl, {{"{CONTENT}", body}, {"{BODY}", ""}});
    const std::string want =
        *fill_template(outer_tmpl, {{"{TITLE}", "t"}, {"{BODY}", literal_inner}, {"{Z}", "z"}});

    FillRope inner;
    FillRope outer;
    std::string out;
    write_fill(
        out, outer,
        [&](FillRope&, const SlotTexts& texts) {
          inner.reset(inner_tmpl);
          if (texts[0])
            inner.replace("{CONTENT}", *texts[0]);
          else
            inner.replace_deferred("{CONTENT}");
          inner.replace("{BODY}", "");
          outer.reset(outer_tmpl);
          outer.replace("{TITLE}", "t");
          outer.replace_with("{BODY}", inner);
          outer.replace("{Z}", "z");
        },
        [&](int, std::string& o) { o += body; });
    EXPECT_EQ(out, want);
  }
}

TEST(FillRope, TwoDeferredValues) {
  // Slot 1 goes in first, slot 0 later; each is checked against the pairs after it.
  struct SlotCase {
    const char* name;
    std::string first;   // slot 1, at "{A}"
    std::string second;  // slot 0, at "{B}"
  };
  const SlotCase cases[] = {
      {"both plain", "one", "two"},
      {"first reached by {B}", "x{B}", "two"},
      {"second reached by {Z}", "one", "{Z}"},
      {"both reached", "{Z}", "{Z}{Z}"},
  };
  for (const std::string tmpl : {"<{A}|{B}>{Z}", "<{A}|{B}|{A}>{Z}"}) {
    for (const SlotCase& c : cases) {
      SCOPED_TRACE(tmpl + " " + c.name);
      const std::string want =
          *fill_template(tmpl, {{"{A}", c.first}, {"{B}", c.second}, {"{Z}", "z"}});
      FillRope rope;
      std::string out;
      int produced[FillRope::kSlots] = {};
      write_fill(
          out, rope,
          [&](FillRope& r, const SlotTexts& texts) {
            r.reset(tmpl);
            if (texts[1])
              r.replace("{A}", *texts[1]);
            else
              r.replace_deferred("{A}", 1);
            if (texts[0])
              r.replace("{B}", *texts[0]);
            else
              r.replace_deferred("{B}", 0);
            r.replace("{Z}", "z");
          },
          [&](int slot, std::string& o) {
            ++produced[slot];
            o += slot == 0 ? c.second : c.first;
          });
      EXPECT_EQ(out, want);
      EXPECT_EQ(produced[0], 1);
      EXPECT_EQ(produced[1], 1);
    }
  }
}

TEST(FillRope, IsolationCheck) {
  struct IsolationCase {
    const char* name;
    std::string text;
    bool want;
  };
  const std::vector<std::string_view> later = {"{TITLE}", "{CSS}"};
  const IsolationCase cases[] = {
      {"plain text", "<p>text</p>", true},
      {"other braces", "{a} {TITLEX} {", false},  // "{" at the end may start a placeholder
      {"braces not starting a placeholder", "{a} {x}", true},
      {"whole placeholder inside", "a{CSS}b", false},
      {"could end a placeholder begun before it", "SS}", false},
      {"could lie inside a placeholder", "IT", false},
      {"could start a placeholder that ends after it", "x{TIT", false},
      {"empty text joins its neighbours", "", false},
  };
  for (const IsolationCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(is_isolated_from(c.text, later), c.want);
  }
  EXPECT_TRUE(is_isolated_from("", {}));
}

TEST(FillRope, ManyMatchesKeepTheLiteralResult) {
  // Thousands of matches of short values: the rope writes such text into buffers of its
  // own instead of keeping a piece per match; the result must not change.
  std::string tmpl;
  for (int i = 0; i < 5000; ++i) tmpl += "{X}.{Y}{C}";
  const std::vector<Pair> pairs = {{"{X}", "{Y"}, {"{C}", "B}"}, {"{YB}", "!"},
                                   {"{Y}", ""},   {".", ""},     {"!!", "?"}};
  const std::string want = *fill_template(tmpl, as_placeholders(pairs));
  EXPECT_EQ(rope_fill(tmpl, pairs), want);
  for (std::size_t d = 0; d < pairs.size(); ++d) {
    SCOPED_TRACE(d);
    EXPECT_EQ(rope_fill(tmpl, pairs, d), want);
  }
  // With the deferred value in thousands of places, between text that is flattened: it is
  // filled as a text.
  bool refilled = false;
  EXPECT_EQ(rope_fill(tmpl, {{"{C}", "body"}, {"{X}", "x"}, {".", ""}}, 0, &refilled),
            *fill_template(tmpl, {{"{C}", "body"}, {"{X}", "x"}, {".", ""}}));
  EXPECT_TRUE(refilled);
}

TEST(FillRope, RandomFillsMatchTheLiteralFill) {
  // Small alphabets make matches, near-matches and matches across pieces frequent.
  std::mt19937 rng(12345);
  const std::string alphabet = "{}AB";
  auto word = [&](std::size_t max) {
    std::string s;
    const std::size_t n = rng() % (max + 1);
    for (std::size_t i = 0; i < n; ++i) s += alphabet[rng() % alphabet.size()];
    return s;
  };
  for (int iteration = 0; iteration < 20000; ++iteration) {
    const std::string tmpl = word(12);
    std::vector<Pair> pairs(1 + rng() % 4);
    for (Pair& p : pairs) {
      p.placeholder = word(3);
      p.value = word(6);
    }
    const std::string want = *fill_template(tmpl, as_placeholders(pairs));
    ASSERT_EQ(rope_fill(tmpl, pairs), want) << tmpl;
    const std::size_t d = rng() % pairs.size();
    ASSERT_EQ(rope_fill(tmpl, pairs, d), want) << tmpl << " deferred " << d;

  }
}

}  // namespace
}  // namespace lorvane::render
