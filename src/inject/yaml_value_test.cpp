/*
 * Tests the loader that turns YAML text into a YamlValue tree, and the lookup, untag and describe
 * helpers declared beside it. Most tests pass text through `load`, which prints the tree with
 * `show` or returns the single error message, and compare that one string. Tables of `Case` go
 * through `check`, which names each case in any failure. The cases cover how plain and tagged
 * scalars resolve, integer ranges, document counts, duplicate keys, error paths and positions,
 * anchors and their sharing, and the limits on nesting, repetition, copies and %TAG directives.
 */
#include "inject/yaml_value.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "base/test_util.hpp"
#include "inject/yaml_scalar.hpp"

namespace lorvane::inject {
namespace {

// A compact text of a value that tells every kind apart: ~, true, u5 (unsigned), i-5
// (negative), f2.0 (float), "text", [..], {k: v}, !name inner.
std::string show(const YamlValue& v) {
  // is_null and get_if read through storage(), so a shared (aliased) node prints as its own
  // content and needs no branch here.
  if (v.is_null()) return "~";
  if (const auto* b = v.get_if<bool>()) return *b ? "true" : "false";
  if (const auto* u = v.get_if<std::uint64_t>()) return "u" + std::to_string(*u);
  if (const auto* i = v.get_if<std::int64_t>()) return "i" + std::to_string(*i);
  // Floats print after "f" in the shortest form from append_float_shortest; the tests show forms
  // such as f2.0, f-0.0, f.inf, f.nan and f1.2345678901234567e44.
  if (const auto* d = v.get_if<double>()) {
    std::string out = "f";
    append_float_shortest(out, *d);
    return out;
  }
  // Text prints quoted and escaped, so the string "5" shows as "\"5\"" and stays apart from the
  // unsigned u5.
  if (const auto* s = v.get_if<std::string>()) {
    std::string out;
    append_quoted_text(out, *s);
    return out;
  }
  if (const auto* seq = v.get_if<YamlSequence>()) {
    std::string out = "[";
    // The separator goes in only once something follows the opening bracket, so it appears from
    // the second element on. show never returns an empty string, so `out` grows with each element.
    for (const YamlValue& e : *seq) out += (out.size() > 1 ? ", " : "") + show(e);
    return out + "]";
  }
  if (const auto* map = v.get_if<YamlMapping>()) {
    std::string out = "{";
    for (const YamlEntry& e : *map) {
      out += (out.size() > 1 ? ", " : "") + show(e.key) + ": " + show(e.value);
    }
    return out + "}";
  }
  // After the eight checks above, a tagged node is the only alternative left, because storage()
  // never yields YamlShared; the dereference relies on that.
  const auto& tagged = *v.get_if<YamlTagged>();
  // A bare tag's name is "!" itself, so it prints as "!!", as the "bare tag" case expects.
  return "!" + tagged.name + " " + show(*tagged.inner);
}

// The loaded value as `show` prints it, or "error: " and the message.
std::string load(std::string_view text) {
  const Result<YamlValue> value = yaml_from_str_value(text);
  if (!value.ok()) {
    // A failure must be one message with no causes. The message alone becomes the compared string,
    // so a case can match its full text, path and position included.
    EXPECT_TRUE(value.error().causes().empty());
    return "error: " + value.error().message();
  }
  return show(*value);
}

// One table row: `name` labels the case in failure output, and `want` is the expected show text or
// "error: " followed by the message.
struct Case {
  const char* name;
  std::string text;
  std::string want;
};

void check(const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->name);
    EXPECT_EQ(load(c->text), c->want);
  }
}
// Takes N from the array's type, so a table of cases is passed without a count.
template <std::size_t N>
void check(const Case (&cases)[N]) {
  check(cases, cases + N);
}

TEST(YamlLoad, PlainScalarResolution) {
  // Plain scalars resolve narrowly: yes and on, leading zeros, underscores, an upper-case "0X" and
  // spelled-out inf or nan stay text, while True, FALSE and Null resolve whatever their case.
  // Quoted and block scalars are always text. "-0" and "+5" load as unsigned. "<<" is an ordinary
  // key with no merge meaning. A float too large for a double (1e400) falls back to text.
  const Case cases[] = {
      {"float", "2.3", "f2.3"},
      {"float with trailing dot", "2.", "f2.0"},
      {"two dots is text", "2.3.1", "\"2.3.1\""},
      {"trailing dot after fraction", "1.2.", "\"1.2.\""},
      {"integer", "10", "u10"},
      {"leading zero is text", "010", "\"010\""},
      {"hexadecimal", "0x10", "u16"},
      {"plus sign", "+5", "u5"},
      {"minus zero", "-0", "u0"},
      {"negative", "-12", "i-12"},
      {"leading dot", ".5", "f0.5"},
      {"exponent", "1e3", "f1000.0"},
      {"yes is text", "yes", "\"yes\""},
      {"on is text", "on", "\"on\""},
      {"True", "True", "true"},
      {"FALSE", "FALSE", "false"},
      {"tilde", "~", "~"},
      {"Null", "Null", "~"},
      {"empty value", "a:", "{\"a\": ~}"},
      {"quoted float", "\"2.3\"", "\"2.3\""},
      {"quoted integer", "'10'", "\"10\""},
      {"quoted hexadecimal", "\"0x10\"", "\"0x10\""},
      {"quoted true", "\"True\"", "\"True\""},
      {"quoted tilde", "'~'", "\"~\""},
      {"quoted empty", "''", "\"\""},
      {"literal block", "|\n  5\n", "\"5\\n\""},
      {"folded block", ">-\n  true\n", "\"true\""},
      {"upper-case prefix is text", "0X1F", "\"0X1F\""},
      {"underscores are text", "1_000", "\"1_000\""},
      {"infinity", "[.inf, -.Inf, +.INF]", "[f.inf, f-.inf, f.inf]"},
      {"nan", ".NaN", "f.nan"},
      {"inf spelled out is text", "[inf, nan, Infinity, +.nan]",
       "[\"inf\", \"nan\", \"Infinity\", \"+.nan\"]"},
      {"too large a float is text", "1e400", "\"1e400\""},
      {"merge key is a plain key", "<<: {a: 1}", "{\"<<\": {\"a\": u1}}"},
  };
  check(cases);
}

TEST(YamlLoad, IntegerRanges) {
  // Values just inside 64 bits load. Beyond them, the message names u128 and gives the path and
  // position: in the first failing case the value starts at column 18, after the 17 characters of
  // "  - after_block: ". A root scalar's error has neither. A 45-digit decimal is past 128 bits
  // yet loads as a float, while an over-long hexadecimal stays text.
  const Case cases[] = {
      {"largest unsigned", "18446744073709551615", "u18446744073709551615"},
      {"smallest negative", "-9223372036854775808", "i-9223372036854775808"},
      {"2^64 fails as u128", "injections:\n  - after_block: 18446744073709551616\n",
       "error: injections[0].after_block: invalid type: integer `18446744073709551616` as u128, "
       "expected any YAML value at line 2 column 18"},
      {"below -2^63 fails as i128", "- [1, -9223372036854775809]",
       "error: .[0][1]: invalid type: integer `-9223372036854775809` as i128, expected any YAML "
       "value at line 1 column 7"},
      {"root scalar has no path", "0x10000000000000000",
       "error: invalid type: integer `18446744073709551616` as u128, expected any YAML value"},
      {"45 digits load as a float", "123456789012345678901234567890123456789012345",
       "f1.2345678901234567e44"},
      {"hexadecimal beyond 128 bits is text", "0x100000000000000000000000000000000",
       "\"0x100000000000000000000000000000000\""},
  };
  check(cases);
}

TEST(YamlLoad, EmptyAndSeveralDocuments) {
  // The same message answers every text that holds a second document, even an empty or faulty one,
  // or content after "...".
  const std::string more =
      "error: deserializing from YAML containing more than one document is not supported";
  const Case cases[] = {
      {"empty text", "", "~"},
      {"comments and blank lines", "# nothing here\n\n   \n# more\n", "~"},
      {"document start alone", "---\n", "~"},
      {"document end after a document", "a: 1\n...\n", "{\"a\": u1}"},
      {"second document", "a: 1\n---\nb: 2\n", more},
      {"empty second document", "a: 1\n---\n", more},
      {"content after the end marker", "a: 1\n...\nb\n", more},
      {"faulty second document", "a: 1\n...\n]\n", more},
      // libyaml reads a leading "..." as the end of an implicit document with no node.
      {"end marker alone", "...\n",
       "error: did not find expected node content, while parsing a block node"},
  };
  check(cases);
}

TEST(YamlLoad, DuplicateKeys) {
  const Case cases[] = {
      {"inside the first injection", "# SIDECAR\ninjections:\n  - type: note\n    type: tip\n",
       "error: injections[0]: duplicate entry with key \"type\" at line 3 column 5"},
      {"top level", "injections: []\nrender: {}\ninjections: []\n",
       "error: duplicate entry with key \"injections\""},
      {"inside render", "render:\n  css:\n    reset: a\n    reset: b\n",
       "error: render.css: duplicate entry with key \"reset\" at line 3 column 5"},
      {"1 and 0x1", "{1: a, 0x1: b}", "error: duplicate entry with key 1"},
      {"1 and quoted 1", "{1: a, '1': b}", "{u1: \"a\", \"1\": \"b\"}"},
      {"1 and 1.0", "{1: a, 1.0: b}", "{u1: \"a\", f1.0: \"b\"}"},
      {"negative", "{-1: a, -0x1: b}", "error: duplicate entry with key -1"},
      {"null keys", "{~: a, null: b}", "error: duplicate entry with null key"},
      {"empty keys are null", "? \n: a\n? \n: b\n", "error: duplicate entry with null key"},
      {"boolean keys", "{true: a, True: b}", "error: duplicate entry with key `true`"},
      {"float keys", "{1.5: a, 1.50: b}", "error: duplicate entry with key 1.5"},
      {"large float keys", "{1e20: a, 100000000000000000000.0: b}",
       "error: duplicate entry with key 1e20"},
      {"zero and minus zero", "{0.0: a, -0.0: b}", "error: duplicate entry with key -0.0"},
      {"NaN equals NaN", "{.nan: a, .NAN: b}", "error: duplicate entry with key .nan"},
      {"text with escapes", "{\"a\\\"b\\n\": 1, \"a\\\"b\\n\": 2}",
       "error: duplicate entry with key \"a\\\"b\\n\""},
      {"sequence keys", "{[1, 2]: a, [1, 2]: b}", "error: duplicate entry in YAML map"},
      {"different sequences", "{[1, 2]: a, [2, 1]: b}", "{[u1, u2]: \"a\", [u2, u1]: \"b\"}"},
      {"mappings in any order", "? {a: 1, b: 2}\n: x\n? {b: 2, a: 1}\n: y\n",
       "error: duplicate entry in YAML map"},
      {"same tag", "{!p 1: a, !p 1: b}", "error: duplicate entry in YAML map"},
      {"different tags", "{!p 1: a, !q 1: b}", "{!p u1: \"a\", !q u1: \"b\"}"},
      {"tagged and untagged", "{!p 1: a, 1: b}", "{!p u1: \"a\", u1: \"b\"}"},
      {"alias of a key", "- &k a: 1\n  *k : 2\n",
       "error: .[0]: duplicate entry with key \"a\" at line 1 column 3"},
      {"equal keys in different mappings", "a: {x: 1}\nb: {x: 1}\n",
       "{\"a\": {\"x\": u1}, \"b\": {\"x\": u1}}"},
  };
  check(cases);
}

// A collection key's hash is folded from its elements' hashes while it is built: keys
// that are equal must meet however deep, tagged or aliased their parts are, and keys that
// differ must stay apart.
TEST(YamlLoad, CollectionKeysHashedAsTheyAreBuilt) {
  // Sequences with their elements in another order are different keys, but mappings with their
  // entries in another order are the same key. A tag inside an element keeps keys apart, and an
  // alias equals the literal node it stands for. The last case shows a duplicate inside a key
  // mapping is reported by that inner mapping, at its own position.
  const Case cases[] = {
      {"key inside a key", "? {? [1, {a: 0x1}] : 1}\n: x\n? {? [1, {a: 1}] : 1}\n: y\n",
       "error: duplicate entry in YAML map"},
      {"entries in another order, deep", "? {a: {c: 1, d: [2]}, b: 1}\n: x\n? {b: 1, a: {d: [2], c: 1}}\n: y\n",
       "error: duplicate entry in YAML map"},
      {"elements in another order", "? [[1, 2], [3]]\n: x\n? [[3], [1, 2]]\n: y\n",
       "{[[u1, u2], [u3]]: \"x\", [[u3], [u1, u2]]: \"y\"}"},
      {"tagged collections", "{? !t [1, {a: b}] : x, ? !t [1, {a: b}] : y}",
       "error: duplicate entry in YAML map"},
      {"tags inside", "{? [!t 1] : x, ? [!u 1] : y}", "{[!t u1]: \"x\", [!u u1]: \"y\"}"},
      {"alias of a key", "{? &k [a, {b: c}] : 1, ? *k : 2}", "error: duplicate entry in YAML map"},
      {"alias inside a key", "[&v {b: c}, {? [*v] : 1, ? [{b: c}] : 2}]",
       "error: .[1]: duplicate entry in YAML map at line 1 column 13"},
      {"a value under a key", "? {a: [x, {b: 1}]}\n: 1\n? {a: [x, {b: 2}]}\n: 2\n",
       "{{\"a\": [\"x\", {\"b\": u1}]}: u1, {\"a\": [\"x\", {\"b\": u2}]}: u2}"},
      {"duplicate inside a key", "{? {a: 1, a: 2} : x}",
       "error: duplicate entry with key \"a\" at line 1 column 4"},
  };
  check(cases);
}

TEST(YamlLoad, DuplicateFoundBeforeTheValueIsBuilt) {
  // The repeated key comes first in reading order, before the faulty value behind it.
  EXPECT_EQ(load("a: 1\na: !!int x\n"), "error: duplicate entry with key \"a\"");
}

TEST(YamlLoad, ManyKeysAreCheckedInLinearTime) {
  std::string text;
  // The longest line, "key99999: 99999\n", is 16 bytes, so the 100,000 lines take at most 1.6
  // million bytes and fit the reservation.
  text.reserve(2'000'000);
  // Comparing every key with every other one would take about 5 billion comparisons for these
  // 100,000 keys.
  for (int i = 0; i < 100'000; ++i)
    text += "key" + std::to_string(i) + ": " + std::to_string(i) + "\n";
  const Result<YamlValue> value = yaml_from_str_value(text);
  ASSERT_TRUE(value.ok()) << value.error().message();
  EXPECT_EQ(value->get_if<YamlMapping>()->size(), 100'000u);
  // The repeat comes last, so the whole map is read before the duplicate is met; it is in the root
  // mapping, so the message carries no position.
  text += "key77777: again\n";
  EXPECT_EQ(load(text), "error: duplicate entry with key \"key77777\"");
  // Float keys that differ only a little must not all meet in one bucket.
  std::string floats = "{";
  // Keys run 0.15, 0.25, …, 0.95, 0.105, …, 0.1000005: all distinct and all close together. The
  // closing 0.15 repeats the first.
  for (int i = 0; i < 100'000; ++i) floats += "0." + std::to_string(i + 1) + "5, ";
  floats += "0.15}";
  EXPECT_EQ(load(floats), "error: duplicate entry with key 0.15");
}

TEST(YamlLoad, NodePaths) {
  // Paths start a root sequence's index with "." (".[0]") and join mapping keys with ".", with
  // their quoting removed. A key that is not a scalar shows as "?", and an error inside a mapping
  // key takes that mapping's path. The column is where the faulty node starts: in "[a, b, c, !!int
  // d]" the tag begins at column 11.
  const Case cases[] = {
      {"element of a root sequence", "- !!int x",
       "error: .[0]: invalid value: string \"x\", expected an integer at line 1 column 3"},
      {"nested path", "injections:\n  - target:\n      section: !!float a\n",
       "error: injections[0].target.section: invalid value: string \"a\", expected a float at line "
       "3 column 16"},
      {"quoting removed from keys", "\"a b\": {'c': !!null x}",
       "error: a b.c: invalid value: string \"x\", expected null at line 1 column 14"},
      {"key that is no scalar", "? [k]\n: !!bool x\n",
       "error: ?: invalid value: string \"x\", expected a boolean at line 2 column 3"},
      {"under a key that is no scalar", "a:\n  ? {k: v}\n  : [!!int x]\n",
       "error: a.?[0]: invalid value: string \"x\", expected an integer at line 3 column 6"},
      {"a faulty key has its mapping's path", "a: {!!int x: 1}",
       "error: a: invalid value: string \"x\", expected an integer at line 1 column 5"},
      {"root mapping key", "!!int x: 1", "error: invalid value: string \"x\", expected an integer"},
      {"index counts elements", "[a, b, c, !!int d]",
       "error: .[3]: invalid value: string \"d\", expected an integer at line 1 column 11"},
  };
  check(cases);
}

TEST(YamlLoad, Tags) {
  // !!int, !!float, !!bool and !!null resolve the scalar as that one type, quoted or not, and
  // refuse text the type does not accept; !!str keeps text. A local tag, written directly, through
  // a %TAG handle or verbatim, becomes YamlTagged. Other standard tags and all global tags leave
  // no wrapper: scalars under them stay text (5 becomes "5") and collections load as usual. An
  // empty scalar is null untagged, yet !!null refuses it.
  const Case cases[] = {
      {"!!int none", "a: !!int none",
       "error: a: invalid value: string \"none\", expected an integer at line 1 column 4"},
      {"!!int of a quoted text", "!!int \"5\"", "u5"},
      {"!!int beyond 64 bits", "a: !!int '18446744073709551616'",
       "error: a: invalid type: integer `18446744073709551616` as u128, expected any YAML value at "
       "line 1 column 4"},
      {"!!int with a leading zero", "!!int 010",
       "error: invalid value: string \"010\", expected an integer"},
      {"!!str 5", "!!str 5", "\"5\""},
      {"!point 5", "!point 5", "!point u5"},
      {"bare tag", "! 5", "!! u5"},
      {"local tag on a quoted scalar", "!point '5'", "!point \"5\""},
      {"local tag on collections", "[!p [1], !q {a: ~}]", "[!p [u1], !q {\"a\": ~}]"},
      {"local tag from a handle", "%TAG !l! !local-\n---\n!l!x 1\n", "!local-x u1"},
      {"verbatim local tag", "!<!v> x", "!v \"x\""},
      {"!!float 0x10", "a: !!float 0x10",
       "error: a: invalid value: string \"0x10\", expected a float at line 1 column 4"},
      {"!!float of an integer", "!!float '5'", "f5.0"},
      {"!!bool", "[!!bool True, !!bool 'false']", "[true, false]"},
      {"!!bool yes", "!!bool yes", "error: invalid value: string \"yes\", expected a boolean"},
      {"!!null", "[!!null ~, !!null 'null']", "[~, ~]"},
      {"!!null of an empty scalar", "a: !!null",
       "error: a: invalid value: string \"\", expected null at line 1 column 4"},
      {"other standard tags are dropped",
       "[!!binary 5, !!timestamp 2001-01-01, !!map {a: 1}, !!seq [1]]",
       "[\"5\", \"2001-01-01\", {\"a\": u1}, [u1]]"},
      {"global tags are dropped", "%TAG !e! tag:example.com,2026:\n---\n[!e!x 1, !<tag:y> 2]\n",
       "[\"1\", \"2\"]"},
      {"standard tags on collections are dropped", "!!int [1]", "[u1]"},
  };
  check(cases);
}

// A leading-zero decimal is no float under !!float either, whatever its style and
// whether it is a value or a key; a decimal point or an exponent makes it one again.
TEST(YamlLoad, FloatTagRefusesLeadingZeroDecimals) {
  // Column 4 is where the tag starts after "v: ". Under !!float, "-0" keeps its sign as -0.0,
  // while a plain -0 loads as the unsigned 0.
  const Case cases[] = {
      {"010", "v: !!float 010",
       "error: v: invalid value: string \"010\", expected a float at line 1 column 4"},
      {"007", "v: !!float 007",
       "error: v: invalid value: string \"007\", expected a float at line 1 column 4"},
      {"00", "v: !!float 00",
       "error: v: invalid value: string \"00\", expected a float at line 1 column 4"},
      {"+00", "v: !!float +00",
       "error: v: invalid value: string \"+00\", expected a float at line 1 column 4"},
      {"-00", "v: !!float -00",
       "error: v: invalid value: string \"-00\", expected a float at line 1 column 4"},
      {"single-quoted", "v: !!float '010'",
       "error: v: invalid value: string \"010\", expected a float at line 1 column 4"},
      {"double-quoted", "v: !!float \"-012\"",
       "error: v: invalid value: string \"-012\", expected a float at line 1 column 4"},
      {"literal block", "v: !!float |-\n  007\n",
       "error: v: invalid value: string \"007\", expected a float at line 1 column 4"},
      {"in a sequence", "v: [1.5, !!float 00]",
       "error: v[1]: invalid value: string \"00\", expected a float at line 1 column 10"},
      {"as a key", "m: {!!float 010: a}",
       "error: m: invalid value: string \"010\", expected a float at line 1 column 5"},
      {"as a key of the root", "? !!float '+00'\n: a\n",
       "error: invalid value: string \"+00\", expected a float at line 1 column 3"},
      {"plain leading zeros stay text", "[010, -00, '007']", "[\"010\", \"-00\", \"007\"]"},
      {"zero itself", "[!!float 0, !!float '-0', !!float +0]", "[f0.0, f-0.0, f0.0]"},
      {"a point or an exponent", "[!!float 00.5, !!float '010.', !!float 010e1]",
       "[f0.5, f10.0, f100.0]"},
  };
  check(cases);
}

TEST(YamlLoad, Anchors) {
  const Case cases[] = {
      {"alias of a scalar", "a: &x 5\nb: *x\n", "{\"a\": u5, \"b\": u5}"},
      {"alias of a collection", "a: &x [1, {b: 2}]\nc: *x\n",
       "{\"a\": [u1, {\"b\": u2}], \"c\": [u1, {\"b\": u2}]}"},
      {"tags are applied again", "a: &x !p [!!int '1']\nb: *x\n",
       "{\"a\": !p [u1], \"b\": !p [u1]}"},
      {"re-defined anchor", "- &a 1\n- *a\n- &a 2\n- *a\n", "[u1, u1, u2, u2]"},
      {"unknown anchor", "- *a\n- &a 1\n", "error: unknown anchor at line 1 column 3"},
      {"unknown anchor at the start", "*a", "error: unknown anchor"},
      {"alias inside its own node", "a: &x [1, *x]\n",
       "error: recursion limit exceeded at line 1 column 4"},
      {"alias as a key gives ? in paths", "- &k [1]\n- {*k : !!int x}\n",
       "error: .[1].?: invalid value: string \"x\", expected an integer at line 2 column 9"},
  };
  check(cases);
}

// An alias refers to the anchored node itself: no copy is built, however often it is used.
TEST(YamlLoad, AliasesShareTheAnchoredNode) {
  const Result<YamlValue> loaded =
      yaml_from_str_value("a: &x [1, {b: 2}]\nb: *x\ns: &s text\nt: *s\nc: [*x, *s]\n");
  ASSERT_TRUE(loaded.ok()) << loaded.error().message();
  const auto* a = yaml_value_get(*loaded, "a")->get_if<YamlSequence>();
  const auto* c = yaml_value_get(*loaded, "c")->get_if<YamlSequence>();
  ASSERT_NE(a, nullptr);
  ASSERT_NE(c, nullptr);
  // get_if reads through the shared node, so equal addresses show that b, c[0] and a are the one
  // anchored sequence, not copies; the same holds for the texts s, t and c[1].
  EXPECT_EQ(yaml_value_get(*loaded, "b")->get_if<YamlSequence>(), a);
  EXPECT_EQ((*c)[0].get_if<YamlSequence>(), a);
  const auto* text = yaml_value_get(*loaded, "s")->get_if<std::string>();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(*text, "text");
  EXPECT_EQ(yaml_value_get(*loaded, "t")->get_if<std::string>(), text);
  EXPECT_EQ((*c)[1].get_if<std::string>(), text);
}

// nested_flow(3) is "[[[]]]": `depth` empty flow sequences, one inside another.
std::string nested_flow(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(YamlLoad, NestingLimit) {
  const Result<YamlValue> deep = yaml_from_str_value(nested_flow(128));
  ASSERT_TRUE(deep.ok()) << deep.error().message();
  // 128 levels load; the 129th "[" opens the 129th level at column 129 and fails.
  EXPECT_EQ(load(nested_flow(129)), "error: recursion limit exceeded at line 1 column 129");
  // The root mapping is level 1 and a's mapping level 2, so the 127th bracket is level 129. "  b:
  // " takes 5 columns, so that bracket sits at column 5 + 127 = 132.
  EXPECT_EQ(load("a:\n  b: " + nested_flow(127)),
            "error: recursion limit exceeded at line 2 column 132");
  // A collection reached through an alias takes its level at the alias's place; the
  // position is the anchored node's.
  const std::string anchored = "a: &x " + nested_flow(100) + "\n";
  EXPECT_TRUE(yaml_from_str_value(anchored + "b: *x\n").ok());
  EXPECT_EQ(load(anchored + "b: " + std::string(28, '[') + "*x" + std::string(28, ']') + "\n"),
            "error: recursion limit exceeded at line 1 column 106");
  // The same through a node that holds an alias: b holds x, 101 levels; at c's 27th
  // bracket x's innermost collection is the 129th level.
  const std::string holder = anchored + "b: &b [*x]\nc: ";
  // 26 brackets are levels 2–27, b's own sequence 28 and x's collections 29–128: exactly at the
  // limit.
  EXPECT_TRUE(
      yaml_from_str_value(holder + std::string(26, '[') + "*b" + std::string(26, ']') + "\n").ok());
  EXPECT_EQ(load(holder + std::string(27, '[') + "*b" + std::string(27, ']') + "\n"),
            "error: recursion limit exceeded at line 1 column 106");
  // A million brackets fail at the 129th, quickly, whatever follows.
  EXPECT_EQ(load(std::string(1'000'000, '[')),
            "error: recursion limit exceeded at line 1 column 129");
  std::string block;
  // Each "- " opens one more block sequence two columns further on, so the 129th starts at column
  // 2 × 128 + 1 = 257.
  for (int i = 0; i < 10'000; ++i) block += "- ";
  EXPECT_EQ(load(block + "x\n"), "error: recursion limit exceeded at line 1 column 257");
}

TEST(YamlLoad, DeepTreesNeedLittleStack) {
  // Building keeps its own stack; only the tree's own copy and destruction recurse, at
  // most 128 levels.
  lorvane::testing::run_with_small_stack(
      [] {
        EXPECT_TRUE(yaml_from_str_value(nested_flow(128)).ok());
        EXPECT_FALSE(yaml_from_str_value(std::string(100'000, '[') + "*a").ok());
      },
      256 * 1024);
}

TEST(YamlLoad, RepetitionLimit) {
  // a holds ten scalars, b ten aliases of a, and so on to e: e alone would need 10,000
  // copies of a.
  std::string five = "a: &a [x, x, x, x, x, x, x, x, x, x]\n";
  const char* names = "abcde";
  for (int level = 1; level < 5; ++level) {
    // Level 1 writes "b: &b [*a, *a, …]" with ten aliases of a; levels 2 to 4 do the same for c, d
    // and e. So d stands for 1,000 scalars and e for 10,000.
    five += std::string(1, names[level]) + ": &" + names[level] + " [";
    for (int i = 0; i < 10; ++i) five += std::string(i ? ", *" : "*") + names[level - 1];
    five += "]\n";
  }
  // The repetition error carries no path or position.
  EXPECT_EQ(load(five), "error: repetition limit exceeded");
  // Without e the same text loads.
  EXPECT_TRUE(yaml_from_str_value(five.substr(0, five.rfind("e:"))).ok());
}

// a: one scalar; b: `b_aliases` aliases of a; c: `c_aliases` aliases of b; then d, line 4.
std::string aliases_then(int b_aliases, int c_aliases, const std::string& d) {
  std::string text = "a: &a [1]\nb: &b [";
  for (int i = 0; i < b_aliases; ++i) text += i ? ", *a" : "*a";
  text += "]\nc: [";
  for (int i = 0; i < c_aliases; ++i) text += i ? ", *b" : "*b";
  return text + "]\nd: " + d + "\n";
}

std::string scalars(int count) {
  std::string out;
  // Each scalar is followed by ", ", so a flow collection built from this ends with a comma before
  // its closing bracket.
  for (int i = 0; i < count; ++i) out += "x, ";
  return out;
}

TEST(YamlLoad, LimitsCountEveryEventOfTheDocument) {
  // The events after the 129th nested flow collection are not kept, yet they count: b and
  // c expand a 90,600 times, within 100 times the 1,871 events of the whole text, but
  // not within 100 times the 741 before that collection. The root mapping takes the
  // first level, so d's 128th bracket is the collection that fails.
  const std::string deep = std::string(129, '[') + scalars(1000) + std::string(129, ']');
  const std::string nesting = "error: recursion limit exceeded at line 4 column 131";
  const std::string repetition = "error: repetition limit exceeded";
  // The budget is 100 expansions per event: 235,080 stays within 100 × 2,351 = 235,100, while
  // 235,381 is over 100 × 2,352 = 235,200.
  const Case cases[] = {
      {"all events count", aliases_then(300, 300, deep), nesting},
      // 300 + 301 * 780 = 235,080 expansions for 2,351 events; one more alias of b gives
      // 235,381 for 2,352.
      {"just within the limit", aliases_then(300, 780, deep), nesting},
      {"just over the limit", aliases_then(300, 781, deep), repetition},
      {"anchors past the stop serve aliases past it",
       aliases_then(300, 300, std::string(129, '[') + "&q x, *q, " + scalars(1000)), nesting},
      // Events are counted as far as collecting would have gone.
      {"an alias of no anchor ends the count",
       aliases_then(300, 300, std::string(129, '[') + "*q, " + scalars(1000)), repetition},
      {"a syntax error ends the count",
       aliases_then(300, 300, std::string(129, '[') + "}, " + scalars(1000)), repetition},
      // Counting goes on inside the 129th flow collection, not into a 130th.
      {"events before a 130th flow collection count",
       aliases_then(300, 300, std::string(129, '[') + scalars(1000) + "[x]"), nesting},
      {"events inside a 130th flow collection do not",
       aliases_then(300, 300, std::string(130, '[') + scalars(1000)), repetition},
  };
  check(cases);
}

TEST(YamlLoad, ValuesBuiltCountEveryEventOfTheDocument) {
  // b copies the thousand scalars of a 1,020 times: 1,022,000 values and more, beyond the
  // budget of the 2,157 events up to d's 129th bracket but within that of all 3,157.
  std::string text = "a: &a [" + scalars(1000) + "]\nb: [";
  // Each of the 1,020 aliases copies a's 1,000 scalars, so the copies alone come to 1,020,000
  // values.
  for (int i = 0; i < 1020; ++i) text += "*a, ";
  text += "]\nd: " + std::string(129, '[') + scalars(1000) + "\n";
  EXPECT_EQ(load(text), "error: recursion limit exceeded at line 3 column 131");
}

TEST(YamlLoad, CopiesAreBounded) {
  // 50,000 scalars anchored and 50,000 aliases of them: far below 100 expansions per
  // event, but 2.5 billion values. The values built, copies included, are bounded.
  std::string text = "a: &a [";
  for (int i = 0; i < 50'000; ++i) text += "x, ";
  text += "]\nb: [";
  for (int i = 0; i < 50'000; ++i) text += "*a, ";
  text += "]\n";
  EXPECT_EQ(load(text), "error: repetition limit exceeded");
  // So are the bytes of copied texts: 100,000 copies of a text of 100,000 bytes.
  std::string texts = "a: &a " + std::string(100'000, 'x') + "\nb: [";
  for (int i = 0; i < 100'000; ++i) texts += "*a, ";
  texts += "]\n";
  EXPECT_EQ(load(texts), "error: repetition limit exceeded");
  // A few copies of a larger node are fine.
  std::string few = "a: &a [";
  for (int i = 0; i < 10'000; ++i) few += "x, ";
  // Five copies of 10,000 scalars are 50,000 values, well within every limit.
  few += "]\nb: [*a, *a, *a, *a, *a]\n";
  EXPECT_TRUE(yaml_from_str_value(few).ok());
}

// tag_directives(2) is "%TAG !h0! !local0-\n%TAG !h1! !local1-\n": distinct handles, each
// expanding to its own local prefix.
std::string tag_directives(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    out += "%TAG !h" + std::to_string(i) + "! !local" + std::to_string(i) + "-\n";
  }
  return out;
}

TEST(YamlLoad, TagDirectivesAreBounded) {
  const std::string too_many =
      "error: more than 32 %TAG directives in one document are not supported";
  // With 32 directives the last handle still expands, so "!h31!x" becomes the local tag
  // "local31-x". Redefining "!" and "!!" counts as well: 2 + 31 = 33 is one too many. In a second
  // document, the multi-document message is reported instead.
  const Case cases[] = {
      {"32 directives", tag_directives(32) + "--- !h31!x 1\n", "!local31-x u1"},
      {"33 directives", tag_directives(33) + "--- !h0!x 1\n", too_many},
      {"the primary handles count too",
       "%TAG ! !p-\n%TAG !! !q-\n" + tag_directives(31) + "--- [!x 1, !!y 2]\n", too_many},
      {"in a second document", "a\n...\n" + tag_directives(33) + "--- b\n",
       "error: deserializing from YAML containing more than one document is not supported"},
      // Each directive is compared with every earlier one: 200,000 of them would keep
      // libyaml busy for minutes.
      {"200,000 directives", tag_directives(200'000) + "--- x\n", too_many},
      {"200,000 directives in a second document", "a\n...\n" + tag_directives(200'000) + "--- b\n",
       "error: deserializing from YAML containing more than one document is not supported"},
  };
  check(cases);
}

TEST(YamlLoad, FirstFailureInReadingOrderWins) {
  const Case cases[] = {
      {"building error before a syntax error", "- !!int x\n- ]\n",
       "error: .[0]: invalid value: string \"x\", expected an integer at line 1 column 3"},
      {"syntax error before a duplicate", "a: 1\n]\na: 2\n",
       "error: did not find expected key at line 2 column 1, while parsing a block mapping"},
      {"syntax error after a complete root", "a: 1\nb: [1\n",
       "error: did not find expected ',' or ']' at line 3 column 1, while parsing a flow sequence "
       "at line 2 column 4"},
      {"duplicate before an unknown anchor", "a: 1\na: 2\nb: *x\n",
       "error: duplicate entry with key \"a\""},
      {"unknown anchor before a duplicate", "a: *x\na: 2\n",
       "error: unknown anchor at line 1 column 4"},
      {"building error before more documents", "!!int x\n---\n",
       "error: invalid value: string \"x\", expected an integer"},
  };
  check(cases);
}

TEST(YamlLoad, PositionsCountCharactersAndYamlLineBreaks) {
  const Case cases[] = {
      {"columns in characters", "\xC3\xA9\xC3\xA9: !!int x",
       "error: \xC3\xA9\xC3\xA9: invalid value: string \"x\", expected an integer at line 1 column "
       "5"},
      {"CR LF is one break", "a: 1\r\nb: !!int x\r\n",
       "error: b: invalid value: string \"x\", expected an integer at line 2 column 4"},
      {"next line is a break",
       "a\xC2\x85"
       "b: 1",
       "error: mapping values are not allowed in this context at line 2 column 2"},
  };
  check(cases);
}

// An editor may start the file with a byte order mark: the text loads as without it, and
// the lines and columns of a later error are those of the text without it, while a byte
// offset counts the mark, as in the file written.
TEST(YamlLoad, LeadingByteOrderMark) {
  const std::string bom = "\xEF\xBB\xBF";
  // After the mark, the text loads exactly as it would without it.
  EXPECT_EQ(load(bom + "injections: [{type: figure}]\nreclassify: []\n"),
            "{\"injections\": [{\"type\": \"figure\"}], \"reclassify\": []}");
  // The mark alone, or the mark with only a comment, loads as null, as empty text does.
  EXPECT_EQ(load(bom), "~");
  EXPECT_EQ(load(bom + "# only a comment\n"), "~");
  const char* const faulty[] = {
      "injections: []\nreclassify: !!int x\n",
      "injections: []\nreclassify: [\n",
      "injections: []\n  reclassify: []\n",
      "a: 1\n---\nb: 2\n",
  };
  // Each text fails on its own, and the mark changes nothing in its message, lines and columns
  // included.
  for (const char* text : faulty) {
    SCOPED_TRACE(text);
    const std::string without = load(text);
    EXPECT_EQ(without.rfind("error: ", 0), 0u);
    EXPECT_EQ(load(bom + text), without);
  }
  // Byte positions count the three bytes of the mark. The control byte is at offset 12 of "a:
  // b\nc: \"…" and so reported at 15, and at offset 4 of "a: \"…" and so at 7.
  const struct {
    const char* text;
    const char* error;
  } offsets[] = {
      {"a: b\nc: \"\xC3\xA9 \x01\"",
       "error: control characters are not allowed at position 15"},
      {"a: \"\x01\"", "error: control characters are not allowed at position 7"},
      // At offset 0 of the text libyaml reads, the mark's length is the whole offset.
      {"\x01", "error: control characters are not allowed at position 3"},
  };
  for (const auto& c : offsets) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(load(bom + c.text), c.error);
  }
  // Without the mark, an error at offset 0 carries no position at all.
  EXPECT_EQ(load("\x01"), "error: control characters are not allowed");
  // "reclassify: " takes 12 columns, so the tag starts at column 13, unshifted by the mark.
  EXPECT_EQ(load(bom + "injections: []\nreclassify: !!int x\n"),
            "error: reclassify: invalid value: string \"x\", expected an integer at line 2 column 13");
  // Only the first three bytes are the stream's mark: libyaml judges any other one (it
  // skips a mark at the start of a line but counts it as a column).
  EXPECT_EQ(load(bom + bom + "a: 1\nb: 2\n"),
            "error: deserializing from YAML containing more than one document is not supported");
  EXPECT_EQ(load(bom + "a: 1\n" + bom + "b: 2\n"),
            "error: did not find expected key at line 2 column 2, while parsing a block mapping");
}

TEST(YamlLoad, SampleSidecarShape) {
  // The literal block's lines are indented by 6, so "line two", at 8, keeps 2 spaces, and the
  // final line break is kept.
  const std::string text =
      "metadata:\n  project: \"Demo\"\n\nrender:\n  outline:\n    enabled: true\n    max_depth: "
      "3\n\n"
      "injections:\n  - id: \"example-code\"\n    type: \"code_block\"\n    content: |\n"
      "      line one\n        line two\n    columns: [\"Capability\", \"Example\"]\n"
      "    target:\n      section: \"2.2\"\n      after_paragraph: 1\n";
  EXPECT_EQ(load(text),
            "{\"metadata\": {\"project\": \"Demo\"}, \"render\": {\"outline\": {\"enabled\": true, "
            "\"max_depth\": u3}}, \"injections\": [{\"id\": \"example-code\", \"type\": "
            "\"code_block\", \"content\": \"line one\\n  line two\\n\", \"columns\": "
            "[\"Capability\", \"Example\"], \"target\": {\"section\": \"2.2\", "
            "\"after_paragraph\": u1}}]}");
}

TEST(YamlLoad, SampleProjectSidecar) {
  // Binary mode passes the file's bytes to the loader unchanged, with no translation of line
  // breaks.
  std::ifstream file(LORVANE_SAMPLE_SIDECAR, std::ios::binary);
  ASSERT_TRUE(file.good());
  std::stringstream text;
  text << file.rdbuf();
  const Result<YamlValue> root = yaml_from_str_value(text.str());
  ASSERT_TRUE(root.ok()) << root.error().message();
  const auto* injections = yaml_value_get(*root, "injections")->get_if<YamlSequence>();
  ASSERT_NE(injections, nullptr);
  ASSERT_EQ(injections->size(), 4u);
  EXPECT_EQ(yaml_value_get(*root, "reclassify")->get_if<YamlSequence>()->size(), 1u);
  EXPECT_EQ(show(*yaml_value_get((*injections)[1], "target")),
            "{\"section\": \"2.2\", \"after_paragraph\": u0}");
  // This content is YAML text inside a literal block; it stays one string and is not parsed as
  // YAML.
  EXPECT_EQ(*yaml_value_get((*injections)[2], "content")->get_if<std::string>(),
            "injections:\n  - id: example\n    type: figure\n    target:\n      section: "
            "\"2.2\"\n      after_paragraph: 0\n");
  EXPECT_EQ(show(*yaml_value_get((*injections)[3], "columns")), "[\"Capability\", \"Example\"]");
  const YamlValue* outline = yaml_value_get(*yaml_value_get(*root, "render"), "outline");
  EXPECT_EQ(show(*outline), "{\"enabled\": true, \"title\": \"Contents\", \"max_depth\": u3}");
}

TEST(YamlValueGet, LooksUpTextKeysAfterUntagging) {
  // The root is tagged "!wrap"; lookups untag it first, and keys must match the text exactly, case
  // included.
  const Result<YamlValue> root =
      yaml_from_str_value("!wrap {injections: [a], 1: one, !t structure: x, Injections: y}");
  ASSERT_TRUE(root.ok());
  ASSERT_NE(yaml_value_get(*root, "injections"), nullptr);
  EXPECT_EQ(show(*yaml_value_get(*root, "injections")), "[\"a\"]");
  EXPECT_EQ(show(*yaml_value_get(*root, "Injections")), "\"y\"");
  EXPECT_EQ(yaml_value_get(*root, "1"), nullptr);          // an integer key is no text
  EXPECT_EQ(yaml_value_get(*root, "structure"), nullptr);  // a tagged key never matches
  EXPECT_EQ(yaml_value_get(*root, "reclassify"), nullptr);
  // A value that is no mapping, whether a string or null, finds nothing.
  EXPECT_EQ(yaml_value_get(YamlValue(std::string("injections")), "injections"), nullptr);
  EXPECT_EQ(yaml_value_get(YamlValue(), "injections"), nullptr);

  const Result<YamlValue> tagged = yaml_from_str_value("!a !b 5");
  // The loader refuses two tags on one node, so a doubly tagged value is built by hand below.
  ASSERT_FALSE(tagged.ok());  // a node has one tag at most
  YamlValue twice = YamlTagged{"a", YamlValue(YamlTagged{"b", YamlValue(std::uint64_t{5})})};
  EXPECT_EQ(show(yaml_value_untag(twice)), "u5");
  // yaml_value_untag returns a reference to the inner value inside the tree, not a copy.
  EXPECT_EQ(&yaml_value_untag(*root), &*root->get_if<YamlTagged>()->inner);
}

TEST(YamlDescribe, Table) {
  struct DescribeCase {
    const char* text;
    const char* want;
  };
  const DescribeCase cases[] = {
      {"~", "unit value"},
      {"true", "boolean `true`"},
      {"False", "boolean `false`"},
      {"5", "integer `5`"},
      {"-1", "integer `-1`"},
      {"2.0", "floating point `2.0`"},
      {"2.3", "floating point `2.3`"},
      {"2.10", "floating point `2.1`"},
      {"1.", "floating point `1.0`"},
      {"1e20", "floating point `100000000000000000000.0`"},
      {"1.5e-7", "floating point `0.00000015`"},
      {"-0.0", "floating point `-0.0`"},
      {".inf", "floating point `inf`"},
      {"-.inf", "floating point `-inf`"},
      {".nan", "floating point `NaN`"},
      {"figure", "string \"figure\""},
      {"'say \"hi\"'", "string \"say \\\"hi\\\"\""},
      {"\"tab\\there\\u0007\"", "string \"tab\\there\\u{7}\""},
      {"[a]", "sequence"},
      {"{a: 1}", "map"},
      {"!t 5", "integer `5`"},  // untagged first
  };
  for (const DescribeCase& c : cases) {
    SCOPED_TRACE(c.text);
    const Result<YamlValue> value = yaml_from_str_value(c.text);
    ASSERT_TRUE(value.ok()) << value.error().message();
    EXPECT_EQ(describe_yaml_value(*value), c.want);
  }
}

}  // namespace
}  // namespace lorvane::inject
