/*
 * Tests the rules for YAML mapping keys. yaml_keys_equal decides when two keys count as the same,
 * and hash_yaml_key must give equal hashes for keys it calls equal. YamlCollectionHash must fold
 * element hashes into the same result that hash_yaml_key gives for the whole value. YamlKeyIndex
 * must find an earlier equal key among a mapping's entries, given that key's hash. Small helpers
 * build each scalar form of YamlValue, and the index test runs once with real hashes and once with
 * every hash forced to 42, so lookup has to compare values.
 */
#include "inject/yaml_keys.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace lorvane::inject {
namespace {

// u and i build the unsigned and signed forms separately, so the tests can check that one number
// held either way is one key.
YamlValue u(std::uint64_t v) { return YamlValue(v); }
YamlValue i(std::int64_t v) { return YamlValue(v); }
YamlValue f(double v) { return YamlValue(v); }
YamlValue s(const char* v) { return YamlValue(std::string(v)); }

TEST(YamlKeysEqual, Rules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(yaml_keys_equal(u(1), u(1)));
  EXPECT_TRUE(yaml_keys_equal(u(5), i(5)));  // one integer, whichever form holds it
  EXPECT_FALSE(yaml_keys_equal(u(1), f(1.0)));
  EXPECT_FALSE(yaml_keys_equal(u(1), s("1")));
  // -1 and 2^64-1 share a 64-bit pattern, yet they must differ, so equality compares the numbers
  // and not the bits.
  EXPECT_FALSE(yaml_keys_equal(i(-1), u(std::numeric_limits<std::uint64_t>::max())));
  // NaN equals NaN whatever its sign, and 0.0 equals -0.0, so each float key has a single
  // identity.
  EXPECT_TRUE(yaml_keys_equal(f(nan), f(-nan)));
  EXPECT_TRUE(yaml_keys_equal(f(0.0), f(-0.0)));
  EXPECT_FALSE(yaml_keys_equal(f(nan), f(1.0)));
  EXPECT_TRUE(yaml_keys_equal(YamlValue(), YamlValue()));
  EXPECT_FALSE(yaml_keys_equal(YamlValue(), YamlValue(false)));
  // A tag is part of the key: a tagged text differs from the bare text and from the same text
  // under another tag.
  EXPECT_FALSE(yaml_keys_equal(s("a"), YamlValue(YamlTagged{"t", s("a")})));
  EXPECT_TRUE(yaml_keys_equal(YamlValue(YamlTagged{"t", s("a")}), YamlValue(YamlTagged{"t", s("a")})));
  EXPECT_FALSE(yaml_keys_equal(YamlValue(YamlTagged{"t", s("a")}), YamlValue(YamlTagged{"u", s("a")})));

  // Mappings: equal entries in any order, also when there are many.
  YamlMapping forward;
  YamlMapping backward;
  // forward holds 0..39 ascending; in the second loop `k-- > 0` starting at 40 yields 39 down to
  // 0, so backward is the reverse.
  for (std::uint64_t k = 0; k < 40; ++k) forward.push_back({u(k), s("v")});
  for (std::uint64_t k = 40; k-- > 0;) backward.push_back({u(k), s("v")});
  EXPECT_TRUE(yaml_keys_equal(YamlValue(forward), YamlValue(backward)));
  // backward[7] holds key 32 (40-1-7), so changing its value makes the mappings differ while every
  // key still matches.
  backward[7].value = s("w");
  EXPECT_FALSE(yaml_keys_equal(YamlValue(forward), YamlValue(backward)));
  // Sequences, unlike mappings, compare in order.
  EXPECT_FALSE(yaml_keys_equal(YamlValue(YamlSequence{u(1), u(2)}), YamlValue(YamlSequence{u(2), u(1)})));
}

// Each EXPECT_EQ pairs keys that yaml_keys_equal calls equal; the EXPECT_NE cases are keys it
// tells apart, here also required to differ in hash.
TEST(YamlKeyHash, AgreesWithEquality) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(hash_yaml_key(u(5)), hash_yaml_key(i(5)));
  EXPECT_EQ(hash_yaml_key(f(nan)), hash_yaml_key(f(-nan)));
  EXPECT_EQ(hash_yaml_key(f(0.0)), hash_yaml_key(f(-0.0)));
  YamlMapping ab{{s("a"), u(1)}, {s("b"), u(2)}};
  YamlMapping ba{{s("b"), u(2)}, {s("a"), u(1)}};
  EXPECT_EQ(hash_yaml_key(YamlValue(ab)), hash_yaml_key(YamlValue(ba)));
  EXPECT_NE(hash_yaml_key(u(1)), hash_yaml_key(f(1.0)));
  EXPECT_NE(hash_yaml_key(u(1)), hash_yaml_key(s("1")));
  EXPECT_NE(hash_yaml_key(YamlValue(YamlSequence{u(1), u(2)})),
            hash_yaml_key(YamlValue(YamlSequence{u(2), u(1)})));
}

// A collection hashed element by element must match hash_yaml_key of the finished value, so a
// collection can be hashed as its elements arrive.
TEST(YamlKeyHash, FoldedFromElementsAsTheWholeValue) {
  const YamlValue inner(YamlSequence{u(1), s("a")});
  YamlCollectionHash sequence;
  sequence.add_element(hash_yaml_key(u(1)));
  sequence.add_element(hash_yaml_key(s("a")));
  // sequence() takes the count of elements that were added, here 2.
  EXPECT_EQ(sequence.sequence(2), hash_yaml_key(inner));
  EXPECT_EQ(hash_yaml_tagged("t", sequence.sequence(2)),
            hash_yaml_key(YamlValue(YamlTagged{"t", inner})));
  YamlCollectionHash mapping;  // entries added in another order than the value holds them
  // Entries go in b first, while the value holds a first: the mapping fold must not depend on
  // order, like mapping equality.
  mapping.add_entry(hash_yaml_key(s("b")), hash_yaml_key(inner));
  mapping.add_entry(hash_yaml_key(s("a")), hash_yaml_key(u(1)));
  EXPECT_EQ(mapping.mapping(2), hash_yaml_key(YamlValue(YamlMapping{{s("a"), u(1)}, {s("b"), inner}})));
  // The same kind of fold result as a sequence and as a mapping must differ, as must the two empty
  // forms below.
  EXPECT_NE(sequence.sequence(2), mapping.mapping(2));
  EXPECT_EQ(YamlCollectionHash().sequence(0), hash_yaml_key(YamlValue(YamlSequence{})));
  EXPECT_NE(YamlCollectionHash().sequence(0), YamlCollectionHash().mapping(0));
}

// Keys are multiples of 7, so u(3) is never among them.
TEST(YamlKeyIndex, FindsEqualKeysInScanAndTable) {
  // Every key with the same hash: the table must still tell them apart by value.
  for (const bool same_hash : {false, true}) {
    SCOPED_TRACE(same_hash);
    YamlMapping entries;
    YamlKeyIndex index;
    for (std::uint64_t k = 0; k < 300; ++k) {
      const YamlValue key = u(k * 7);
      // With same_hash every lookup collides, so contains must compare against the keys in
      // `entries` rather than trust the hash.
      const std::uint64_t hash = same_hash ? 42 : hash_yaml_key(key);
      ASSERT_FALSE(index.contains(entries, key, hash));
      entries.push_back({key, YamlValue()});
      index.add(hash);
      // Lookups are checked with a few entries and with all 300, so both small and large indexes
      // are probed.
      if (k == 10 || k == 299) {
        for (std::uint64_t j = 0; j <= k; ++j) {
          const std::uint64_t h = same_hash ? 42 : hash_yaml_key(u(j * 7));
          EXPECT_TRUE(index.contains(entries, u(j * 7), h)) << j;
          // The signed form of the same number must be found too, since keys are equal across
          // forms.
          EXPECT_TRUE(index.contains(entries, i(static_cast<std::int64_t>(j * 7)), h)) << j;
        }
        EXPECT_FALSE(index.contains(entries, u(3), same_hash ? 42 : hash_yaml_key(u(3))));
      }
    }
    // After reset the index holds nothing, so even key 0 is not found against an empty entry list.
    index.reset();
    EXPECT_FALSE(index.contains({}, u(0), same_hash ? 42 : hash_yaml_key(u(0))));
  }
}

}  // namespace
}  // namespace lorvane::inject
