#include "inject/yaml_keys.hpp"

#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace lorvane::inject {
namespace {

std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x;
}

// Chosen once per process from the clock and an address: the hashes differ between runs,
// the results never do.
std::uint64_t hash_seed() {
  static const std::uint64_t seed = [] {
    const int local = 0;
    const auto now =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return mix(now ^ mix(reinterpret_cast<std::uintptr_t>(&local)));
  }();
  return seed;
}

std::uint64_t hash_bytes(std::string_view s, std::uint64_t seed) {
  std::uint64_t h = mix(seed ^ s.size());
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    h = mix(h ^ word);
  }
  std::uint64_t tail = 0;
  for (std::size_t shift = 0; i < s.size(); ++i, shift += 8) {
    tail |= std::uint64_t(static_cast<unsigned char>(s[i])) << shift;
  }
  return mix(h ^ tail);
}

enum : std::uint64_t {
  kNullSeed = 0x1001,
  kBoolSeed = 0x2002,
  kIntSeed = 0x3003,
  kFloatSeed = 0x4004,
  kTextSeed = 0x5005,
  kSequenceSeed = 0x6006,
  kMappingSeed = 0x7007,
  kTaggedSeed = 0x8008,
};

std::uint64_t seeded_leaf(std::uint64_t seed, std::uint64_t kind, std::uint64_t bits) {
  return mix(mix(seed ^ kind) ^ mix(bits + seed));
}

std::uint64_t hash_value(const YamlValue& value, std::uint64_t seed);

struct HashVisitor {
  std::uint64_t seed;

  std::uint64_t leaf(std::uint64_t kind, std::uint64_t bits) const {
    return seeded_leaf(seed, kind, bits);
  }
  std::uint64_t operator()(std::nullptr_t) const { return leaf(kNullSeed, 0); }
  std::uint64_t operator()(bool b) const { return leaf(kBoolSeed, b ? 1 : 0); }
  std::uint64_t operator()(std::uint64_t v) const { return leaf(kIntSeed, v); }
  std::uint64_t operator()(std::int64_t v) const {
    // A non-negative value in the negative form is the same integer as the unsigned one.
    const auto bits = static_cast<std::uint64_t>(v);
    return v >= 0 ? leaf(kIntSeed, bits) : leaf(kIntSeed + 1, bits);
  }
  std::uint64_t operator()(double v) const {
    if (std::isnan(v)) return leaf(kFloatSeed, 0);
    if (v == 0) v = 0;  // -0.0 equals 0.0
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    return leaf(kFloatSeed + 1, bits);
  }
  std::uint64_t operator()(const std::string& s) const {
    return leaf(kTextSeed, hash_bytes(s, seed));
  }
  std::uint64_t operator()(const YamlSequence& seq) const {
    YamlCollectionHash hash;
    for (const YamlValue& element : seq) hash.add_element(hash_value(element, seed));
    return hash.sequence(seq.size());
  }
  std::uint64_t operator()(const YamlMapping& map) const {
    YamlCollectionHash hash;
    for (const YamlEntry& entry : map) {
      hash.add_entry(hash_value(entry.key, seed), hash_value(entry.value, seed));
    }
    return hash.mapping(map.size());
  }
  std::uint64_t operator()(const YamlTagged& tagged) const {
    return hash_yaml_tagged(tagged.name, hash_value(*tagged.inner, seed));
  }
  // `YamlValue::storage` never holds one; a shared node hashes as what it holds.
  std::uint64_t operator()(const YamlShared& shared) const { return hash_value(*shared.node, seed); }
};

std::uint64_t hash_value(const YamlValue& value, std::uint64_t seed) {
  return std::visit(HashVisitor{seed}, value.storage());
}

// The hash of every node of two values being compared, each computed once. A comparison
// meets nested collections only where their hashes agree, and mappings written in another
// order look their entries up by key hash at every level: hashing each level anew would
// cost the depth times the size of nested keys.
class HashMemo {
 public:
  std::uint64_t of(const YamlValue& value) {
    const auto found = hashes_.find(&value);
    if (found != hashes_.end()) return found->second;
    const std::uint64_t hash = std::visit(
        [this](const auto& v) -> std::uint64_t {
          using T = std::decay_t<decltype(v)>;
          if constexpr (std::is_same_v<T, YamlSequence>) {
            YamlCollectionHash folded;
            for (const YamlValue& element : v) folded.add_element(of(element));
            return folded.sequence(v.size());
          } else if constexpr (std::is_same_v<T, YamlMapping>) {
            YamlCollectionHash folded;
            for (const YamlEntry& entry : v) folded.add_entry(of(entry.key), of(entry.value));
            return folded.mapping(v.size());
          } else if constexpr (std::is_same_v<T, YamlTagged>) {
            return hash_yaml_tagged(v.name, of(*v.inner));
          } else {
            return HashVisitor{hash_seed()}(v);
          }
        },
        value.storage());
    hashes_.emplace(&value, hash);
    return hash;
  }

 private:
  std::unordered_map<const YamlValue*, std::uint64_t> hashes_;
};

bool values_equal(const YamlValue& a, const YamlValue& b, HashMemo& memo);

bool ints_equal(std::uint64_t a, std::int64_t b) {
  return b >= 0 && static_cast<std::uint64_t>(b) == a;
}

// Mappings are equal when they hold equal entries, in any order.
bool mappings_equal(const YamlMapping& a, const YamlMapping& b, HashMemo& memo) {
  if (a.size() != b.size()) return false;
  std::size_t first_mismatch = a.size();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!values_equal(a[i].key, b[i].key, memo)) {
      first_mismatch = i;
      break;
    }
    // Keys are unique in a mapping, so a[i].key can match no other entry of b.
    if (!values_equal(a[i].value, b[i].value, memo)) return false;
  }
  if (first_mismatch == a.size()) return true;
  // Another order: look each remaining entry of `a` up among the keys of `b`. The entries
  // before the mismatch cannot be found (keys are unique), so all of `b` is indexed.
  YamlKeyIndex index;
  for (const YamlEntry& entry : b) index.add(memo.of(entry.key));
  for (std::size_t i = first_mismatch; i < a.size(); ++i) {
    const std::optional<std::size_t> j = index.find(
        b, memo.of(a[i].key), [&](const YamlValue& key) { return values_equal(key, a[i].key, memo); });
    if (!j || !values_equal(a[i].value, b[*j].value, memo)) return false;
  }
  return true;
}

bool values_equal(const YamlValue& a, const YamlValue& b, HashMemo& memo) {
  const auto& x = a.storage();
  const auto& y = b.storage();
  if (const auto* u = std::get_if<std::uint64_t>(&x)) {
    if (const auto* v = std::get_if<std::uint64_t>(&y)) return *u == *v;
    if (const auto* v = std::get_if<std::int64_t>(&y)) return ints_equal(*u, *v);
    return false;
  }
  if (const auto* u = std::get_if<std::int64_t>(&x)) {
    if (const auto* v = std::get_if<std::int64_t>(&y)) return *u == *v;
    if (const auto* v = std::get_if<std::uint64_t>(&y)) return ints_equal(*v, *u);
    return false;
  }
  if (x.index() != y.index()) return false;
  // Collections of different hashes differ: a deep comparison only walks equal parts.
  if ((std::holds_alternative<YamlSequence>(x) || std::holds_alternative<YamlMapping>(x) ||
       std::holds_alternative<YamlTagged>(x)) &&
      memo.of(a) != memo.of(b)) {
    return false;
  }
  if (const auto* u = std::get_if<bool>(&x)) return *u == std::get<bool>(y);
  if (const auto* u = std::get_if<double>(&x)) {
    const double v = std::get<double>(y);
    return (std::isnan(*u) && std::isnan(v)) || *u == v;
  }
  if (const auto* u = std::get_if<std::string>(&x)) return *u == std::get<std::string>(y);
  if (const auto* u = std::get_if<YamlSequence>(&x)) {
    const auto& v = std::get<YamlSequence>(y);
    if (u->size() != v.size()) return false;
    for (std::size_t i = 0; i < u->size(); ++i) {
      if (!values_equal((*u)[i], v[i], memo)) return false;
    }
    return true;
  }
  if (const auto* u = std::get_if<YamlMapping>(&x)) {
    return mappings_equal(*u, std::get<YamlMapping>(y), memo);
  }
  if (const auto* u = std::get_if<YamlTagged>(&x)) {
    const auto& v = std::get<YamlTagged>(y);
    return u->name == v.name && values_equal(*u->inner, *v.inner, memo);
  }
  return true;  // both null
}

}  // namespace

std::uint64_t hash_yaml_key(const YamlValue& key) { return hash_value(key, hash_seed()); }

// A sequence folds its elements in order; a mapping adds up its entries, so that their
// order does not matter. Both mix in their size when they are finished.
void YamlCollectionHash::add_element(std::uint64_t element) { state_ = mix(state_ * 31 + element); }

void YamlCollectionHash::add_entry(std::uint64_t key, std::uint64_t value) {
  state_ += mix(key ^ mix(value + kMappingSeed));
}

std::uint64_t YamlCollectionHash::sequence(std::size_t size) const {
  return seeded_leaf(hash_seed(), kSequenceSeed, mix(state_ ^ size));
}

std::uint64_t YamlCollectionHash::mapping(std::size_t size) const {
  return seeded_leaf(hash_seed(), kMappingSeed, mix(state_) ^ size);
}

std::uint64_t hash_yaml_tagged(std::string_view name, std::uint64_t inner) {
  const std::uint64_t seed = hash_seed();
  return seeded_leaf(seed, kTaggedSeed, hash_bytes(name, seed) ^ mix(inner));
}

std::uint64_t hash_yaml_text(std::string_view text) { return hash_bytes(text, hash_seed()); }

bool yaml_keys_equal(const YamlValue& a, const YamlValue& b) {
  HashMemo memo;
  return values_equal(a, b, memo);
}

void YamlKeyIndex::add(std::uint64_t hash) {
  hashes_.push_back(hash);
  if (table_.empty()) {
    if (hashes_.size() > kScanLimit) rebuild(64);
    return;
  }
  if (hashes_.size() * 2 > table_.size()) {
    rebuild(table_.size() * 2);
    return;
  }
  place(hashes_.size() - 1);
}

void YamlKeyIndex::rebuild(std::size_t size) {
  table_.assign(size, 0);
  for (std::size_t i = 0; i < hashes_.size(); ++i) place(i);
}

void YamlKeyIndex::place(std::size_t index) {
  const std::size_t mask = table_.size() - 1;
  std::size_t slot = hashes_[index] & mask;
  while (table_[slot] != 0) slot = (slot + 1) & mask;
  table_[slot] = index + 1;
}

}  // namespace lorvane::inject
