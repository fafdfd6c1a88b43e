#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "inject/yaml_value.hpp"

// Hashing of YAML values as mapping keys and of input texts, and the index of one
// mapping's keys that the loader's duplicate test uses. The key hash agrees with
// `yaml_keys_equal`: integers by value across both forms, every NaN alike, 0.0 and -0.0
// alike, mappings in any entry order.
namespace lorvane::inject {

/// Key equality: same kind and content; integers by value (1 == 0x1), floats by value
/// with every NaN equal, an integer never equal to a float or a text.
bool yaml_keys_equal(const YamlValue& a, const YamlValue& b);

/// The hash of `key`. Its seed is chosen once per process, so that no text can be
/// written to make many different keys share a hash; results never depend on it.
std::uint64_t hash_yaml_key(const YamlValue& key);

/// The hash of a collection folded from its elements' hashes as they come, so that a
/// value built bottom-up is hashed once however deep it nests: the result equals
/// `hash_yaml_key` of the finished collection.
class YamlCollectionHash {
 public:
  /// Sequence: the next element's hash, in order.
  void add_element(std::uint64_t element);
  /// Mapping: the hashes of one entry's key and value, entries in any order.
  void add_entry(std::uint64_t key, std::uint64_t value);
  /// The hash of the sequence or mapping of `size` elements or entries added.
  std::uint64_t sequence(std::size_t size) const;
  std::uint64_t mapping(std::size_t size) const;

 private:
  std::uint64_t state_ = 0;
};

/// The hash of a value tagged `name` whose inner value hashes to `inner`.
std::uint64_t hash_yaml_tagged(std::string_view name, std::uint64_t inner);

/// The hash of a text from the YAML input, with the same per-process seed, for tables
/// keyed by such texts (anchor names): the standard library's string hash has a fixed
/// seed, so names can be written that all land in one bucket.
std::uint64_t hash_yaml_text(std::string_view text);

/// `hash_yaml_text` as the hash of an unordered container; transparent, so that a
/// `std::string_view` or a C string is looked up without building a `std::string`.
struct YamlTextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const {
    return static_cast<std::size_t>(hash_yaml_text(text));
  }
};

/// The keys of a mapping (one being built, or one being compared): a scan while the
/// mapping is small, an open-addressing table of entry indexes once it grows, so that each
/// look-up costs O(1) on average.
class YamlKeyIndex {
 public:
  void reset() {
    hashes_.clear();
    table_.clear();
  }

  /// The index of an entry of `entries` whose key has hash `hash` and for which
  /// `is_key(entry_key)` holds, or nullopt when there is none.
  /// REQUIRES: every key of `entries` was added, in order.
  template <typename IsKey>
  std::optional<std::size_t> find(const YamlMapping& entries, std::uint64_t hash,
                                  IsKey&& is_key) const {
    auto matches = [&](std::size_t i) { return hashes_[i] == hash && is_key(entries[i].key); };
    if (table_.empty()) {
      for (std::size_t i = 0; i < hashes_.size(); ++i)
        if (matches(i)) return i;
      return std::nullopt;
    }
    const std::size_t mask = table_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::size_t stored = table_[slot];
      if (stored == 0) return std::nullopt;
      if (matches(stored - 1)) return stored - 1;
    }
  }

  /// Whether `entries` holds a key equal to `key`, whose hash is `hash`.
  /// REQUIRES: every key of `entries` was added, in order.
  bool contains(const YamlMapping& entries, const YamlValue& key, std::uint64_t hash) const {
    return find(entries, hash, [&](const YamlValue& k) { return yaml_keys_equal(k, key); })
        .has_value();
  }

  /// Records the key of the entry added last, whose hash is `hash`.
  void add(std::uint64_t hash);

 private:
  static constexpr std::size_t kScanLimit = 16;

  void rebuild(std::size_t size);
  void place(std::size_t index);

  std::vector<std::uint64_t> hashes_;
  std::vector<std::size_t> table_;  // entry index + 1; 0 is an empty slot
};

}  // namespace lorvane::inject
