#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/box.hpp"
#include "base/error.hpp"

// The SIDECAR text loaded as one tree of YAML values (on libyaml's event parser).
// Collections nest at most `kYamlNestingLimit` deep (inject/limits.hpp), so the plain
// recursive copy and destruction of a tree are bounded.
namespace lorvane::inject {

struct YamlValue;
struct YamlEntry;

using YamlSequence = std::vector<YamlValue>;
/// Entries in the order written; keys may be of any kind and are never equal.
using YamlMapping = std::vector<YamlEntry>;

/// A node with a local tag ("!point") or the bare tag ("!"): `name` is the text after
/// the first "!", or "!" itself for the bare tag, so it is never empty.
struct YamlTagged {
  std::string name;
  Box<YamlValue> inner;
};

/// An anchored node, shared by its place and every alias of it: once built it never
/// changes, so aliases refer to it instead of copying it. Never itself a shared node.
struct YamlShared {
  std::shared_ptr<const YamlValue> node;
};

struct YamlValue {
  /// null, boolean, unsigned integer (0..2^64-1, also for -0 and +5), negative integer
  /// (-2^63..-1), float (NaN always the positive quiet NaN), text, sequence, mapping,
  /// tagged; or a shared node holding one of these.
  using Storage = std::variant<std::nullptr_t, bool, std::uint64_t, std::int64_t, double,
                               std::string, YamlSequence, YamlMapping, YamlTagged, YamlShared>;

  YamlValue() = default;
  template <typename T>
    requires std::is_constructible_v<Storage, T&&>
  YamlValue(T&& v) : storage_(std::forward<T>(v)) {}  // NOLINT(google-explicit-constructor)

  /// What the value holds, a shared node's own content in place of the node: never a
  /// `YamlShared`.
  const Storage& storage() const {
    if (const auto* shared = std::get_if<YamlShared>(&storage_)) return shared->node->storage_;
    return storage_;
  }
  bool is_null() const { return std::holds_alternative<std::nullptr_t>(storage()); }
  template <typename T>
  const T* get_if() const {
    return std::get_if<T>(&storage());
  }

 private:
  // Default-constructed to the first alternative, null. (An initializer here would make
  // clang instantiate the variant while YamlEntry is still incomplete.)
  Storage storage_;
};

struct YamlEntry {
  YamlValue key;
  YamlValue value;
};

/// Loads exactly one YAML document. The error is a single message (no cause) such as
/// "injections[0]: duplicate entry with key \"type\" at line 3 column 5".
Result<YamlValue> yaml_from_str_value(std::string_view text);

/// The value with every tag wrapper taken off (the innermost inner value).
const YamlValue& yaml_value_untag(const YamlValue& value);

/// The value of the mapping entry whose key is the text `key` (a tagged key never
/// matches), after untagging `value`; nullptr when `value` is no mapping or has no such
/// entry.
const YamlValue* yaml_value_get(const YamlValue& value, std::string_view key);

/// The description used in type errors: "unit value", "boolean `true`", "integer `5`",
/// "floating point `2.0`", "string \"a\\\"b\"", "sequence", "map".
/// REQUIRES: `value` is not tagged (callers untag first).
std::string describe_yaml_value(const YamlValue& value);

}  // namespace lorvane::inject
