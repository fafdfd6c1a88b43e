/*
 * Tests for YamlEventReader that feed YAML texts to the reader and check the collected events
 * field by field. They cover marks and child counts, empty streams, alias targets, tag
 * classification, libyaml error messages, detection of later documents, the flow nesting stop with
 * counting past it, and the tag budget.
 */
#include "inject/yaml_events.hpp"

#include <gtest/gtest.h>

namespace lorvane::inject {
namespace {

using Kind = YamlEventKind;

// The reader is a temporary, but the returned YamlEvents keeps scalars in its own std::string
// arena, so the tests can read values after the reader is gone.
YamlEvents read(std::string_view text) { return YamlEventReader(text).read_first_document(); }

TEST(YamlEvents, KindsMarksAndChildCounts) {
  // Marks are where libyaml starts each node: a block mapping at its first key, a flow
  // collection at its bracket, columns counted in characters.
  const YamlEvents doc = read("a: [1, \xC3\xA9]\nb:\n  - x\n");
  struct Want {
    Kind kind;
    std::uint64_t line, column, size;
  };
  // The size column is the payload: child count for starts, byte size for scalars, 0 for ends. The
  // mapping holds 4 direct nodes (a, its list, b, its list). The sequence end sits at column 8
  // although é takes two bytes, because columns count characters.
  const Want want[] = {
      {Kind::kMappingStart, 0, 0, 4},  {Kind::kScalar, 0, 0, 1},
      {Kind::kSequenceStart, 0, 3, 2}, {Kind::kScalar, 0, 4, 1},
      {Kind::kScalar, 0, 7, 2},        {Kind::kSequenceEnd, 0, 8, 0},
      {Kind::kScalar, 1, 0, 1},        {Kind::kSequenceStart, 2, 2, 1},
      {Kind::kScalar, 2, 4, 1},        {Kind::kSequenceEnd, 3, 0, 0},
      {Kind::kMappingEnd, 3, 0, 0},
  };
  ASSERT_FALSE(doc.error);
  ASSERT_EQ(doc.events.size(), std::size(want));
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc.events[i].kind, want[i].kind);
    EXPECT_EQ(doc.events[i].mark.line, want[i].line);
    EXPECT_EQ(doc.events[i].mark.column, want[i].column);
    EXPECT_EQ(doc.events[i].payload, want[i].size);
  }
  // é is one character but two bytes, so its scalar_size is 2.
  EXPECT_EQ(doc.value(doc.events[4]), "\xC3\xA9");
  EXPECT_TRUE(doc.events[1].plain);
}

TEST(YamlEvents, EmptyStreamsGiveOneEmptyEvent) {
  // None of these texts holds a document, so each gives exactly one kEmpty event.
  for (const char* text : {"", "# only a comment\n\n", "\n\n"}) {
    SCOPED_TRACE(text);
    YamlEventReader reader(text);
    const YamlEvents doc = reader.read_first_document();
    ASSERT_EQ(doc.events.size(), 1u);
    EXPECT_EQ(doc.events[0].kind, Kind::kEmpty);
    EXPECT_FALSE(doc.error);
    EXPECT_FALSE(reader.has_more_documents());
  }
}

TEST(YamlEvents, AnchorsServeTheAliasesAfterThem) {
  // The events are: 0 sequence start, 1 scalar 1, 2 alias, 3 sequence start of [2], 4 scalar 2, 5
  // end, 6 alias, 7 end. Redefining &a makes the second alias point to the newer node.
  const YamlEvents doc = read("- &a 1\n- *a\n- &a [2]\n- *a\n");
  ASSERT_FALSE(doc.error);
  ASSERT_EQ(doc.events.size(), 8u);
  EXPECT_EQ(doc.events[2].kind, Kind::kAlias);
  EXPECT_EQ(doc.events[2].alias_target(), 1u);  // the scalar 1
  EXPECT_EQ(doc.events[6].kind, Kind::kAlias);
  EXPECT_EQ(doc.events[6].alias_target(), 3u);  // the sequence [2]
}

TEST(YamlEvents, UnknownAnchorStopsCollecting) {
  const YamlEvents doc = read("- 1\n- *nowhere\n- 3\n");
  ASSERT_TRUE(doc.error);
  // "*nowhere" starts at 0-based column 2, printed as column 3. The alias is not kept, so only the
  // sequence start and scalar 1 remain.
  EXPECT_EQ(doc.error->message(), "unknown anchor at line 2 column 3");
  EXPECT_EQ(doc.events.size(), 2u);
}

TEST(YamlEvents, TagsAsExpanded) {
  const YamlEvents doc = read(
      "%TAG !e! tag:example.com,2026:\n%TAG !l! !local-\n---\n"
      "[!!int 1, !!bool a, !!float b, !!null c, !!str d, !point e, ! f, !e!g h, !l!i j,"
      " !<!verbatim> k, !<tag:x> l, m]\n");
  ASSERT_FALSE(doc.error);
  struct Want {
    YamlTagKind tag;
    const char* name;
  };
  const Want want[] = {
      {YamlTagKind::kInt, ""},          {YamlTagKind::kBool, ""},
      {YamlTagKind::kFloat, ""},        {YamlTagKind::kNull, ""},
      {YamlTagKind::kOther, ""},        {YamlTagKind::kLocal, "point"},
      {YamlTagKind::kLocal, "!"},       {YamlTagKind::kOther, ""},
      {YamlTagKind::kLocal, "local-i"}, {YamlTagKind::kLocal, "verbatim"},
      {YamlTagKind::kOther, ""},        {YamlTagKind::kNone, ""},
  };
  // The two extra events are the outer flow sequence's start and end, so want[i] is checked
  // against events[i + 1].
  ASSERT_EQ(doc.events.size(), std::size(want) + 2);
  for (std::size_t i = 0; i < std::size(want); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(doc.events[i + 1].tag, want[i].tag);
    EXPECT_EQ(doc.tag_name(doc.events[i + 1]), want[i].name);
  }
}

TEST(YamlEvents, LibyamlErrorTexts) {
  struct Case {
    const char* name;
    std::string text;
    std::string want;
  };
  // Line and column appear only for a mark that is not at the start of the text. Reader errors
  // report a byte position instead, as with 3 for "a: \x01".
  const Case cases[] = {
      {"problem and context at two places", "key: [a, b\nother: c\n",
       "did not find expected ',' or ']' at line 2 column 6, while parsing a flow sequence at "
       "line 1 column 6"},
      {"context at the start is not printed", "a:\n  b: 1\n c: 2\n",
       "did not find expected key at line 3 column 2, while parsing a block mapping"},
      {"problem alone", "a: b\n c: d\n",
       "mapping values are not allowed in this context at line 2 column 3"},
      {"both at the start", "@x\n",
       "found character that cannot start any token, while scanning for the next token"},
      {"reader error at an offset", "a: \x01\n",
       "control characters are not allowed at position 3"},
      {"reader error at offset 0", "\x01", "control characters are not allowed"},
      {"invalid UTF-8", "ab\xFF", "invalid leading UTF-8 octet at position 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YamlEvents doc = read(c.text);
    ASSERT_TRUE(doc.error);
    EXPECT_EQ(doc.error->message(), c.want);
  }
}

TEST(YamlEvents, MoreDocuments) {
  struct Case {
    const char* text;
    bool more;
  };
  // Any "---" after the first document counts as more, even with nothing after it. So does text
  // after "...", even when that text is an error such as "]".
  const Case cases[] = {
      {"a\n", false},        {"a\n...\n", false},   {"---\na\n", false},   {"a\n---\n", true},
      {"a\n---\nb\n", true}, {"a\n...\nb\n", true}, {"a\n...\n]\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    YamlEventReader reader(c.text);
    const YamlEvents doc = reader.read_first_document();
    ASSERT_FALSE(doc.error);
    EXPECT_EQ(reader.has_more_documents(), c.more);
  }
}

TEST(YamlEvents, DeepFlowNestingStopsAtTheLimit) {
  // A million brackets: reading stops at the 129th, so this stays linear.
  const std::string text(1'000'000, '[');
  const YamlEvents doc = read(text);
  ASSERT_TRUE(doc.error);
  // Column 129 is the 129th bracket. The kept events are exactly the 129 sequence starts, and the
  // 130th start is counted but not kept.
  EXPECT_EQ(doc.error->message(), "recursion limit exceeded at line 1 column 129");
  EXPECT_EQ(doc.events.size(), kYamlNestingLimit + 1);
  EXPECT_EQ(doc.counted_past_stop, 1u);  // the 130th bracket ends the count
  // Block nesting is read on: libyaml's work does not grow with it.
  std::string block;
  // 200 nested block sequences go past the flow limit without an error.
  for (int i = 0; i < 200; ++i) block += "- ";
  block += "x\n";
  EXPECT_FALSE(read(block).error);
}

TEST(YamlEvents, EventsPastTheStopAreCountedNotKept) {
  const std::string open(129, '[');
  const std::string close(129, ']');
  const std::string tag_prefix = "%TAG !e! !" + std::string(100'000, 'p') + "\n---\n";
  std::string tags;
  for (int i = 0; i < 200; ++i) tags += "!e!x 1, ";
  struct Case {
    const char* name;
    std::string text;
    std::uint64_t past;
  };
  // In the first case the 4 counted nodes are a, b, *n and c, plus 129 ends. In the fifth case a
  // is counted, then "{" opens the 130th flow collection and ends the count at 2. The second
  // document's "x" is not counted.
  const Case cases[] = {
      {"to the document's end", open + "&n a, !t b, *n, c" + close + "\n", 4 + 129},
      {"to a second document", open + close + "\n--- x\n", 129},
      {"to an alias of no anchor", open + "a, *n, b" + close, 1},
      {"to libyaml's error", open + "a, }" + close, 1},
      {"to a 130th flow collection", open + "a, {b: [c]}" + close, 2},
      // The tag budget ends the count as well, after about twenty of these tags.
      {"to the tag budget", tag_prefix + open + tags + close, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const YamlEvents doc = read(c.text);
    ASSERT_TRUE(doc.error);
    // The stop's recursion error stays the reported error whatever ends the count later.
    EXPECT_EQ(doc.error->message().rfind("recursion limit exceeded at line ", 0), 0u);
    EXPECT_EQ(doc.events.size(), kYamlNestingLimit + 1);
    EXPECT_EQ(doc.counted_past_stop, c.past);
    EXPECT_EQ(doc.event_count(), doc.events.size() + c.past);
    // The kept events are all sequence starts, so nothing was ever written to the arena.
    EXPECT_TRUE(doc.arena.empty());  // no scalar or tag name past the stop is kept
  }
}

TEST(YamlEvents, TagBudget) {
  // A %TAG prefix is copied into every tag that uses it.
  std::string text = "%TAG !e! !" + std::string(100'000, 'p') + "\n---\n[";
  // Each of the 200 tags expands to the 100,000-byte prefix, so the expanded names would far
  // exceed the budget.
  for (int i = 0; i < 200; ++i) text += "!e!x 1, ";
  text += "]\n";
  const YamlEvents doc = read(text);
  ASSERT_TRUE(doc.error);
  EXPECT_EQ(doc.error->message(), "repetition limit exceeded");
}

}  // namespace
}  // namespace lorvane::inject
