#pragma once

#include <cstddef>
#include <cstdint>

// The injector's bounds on hostile input, in one place. Each bounds what a SIDECAR text
// can make the loader or the merge do beyond a fixed multiple of its size; ordinary
// SIDECAR files stay far below all of them.
namespace lorvane::inject {

/// How deep collections may nest in the YAML value tree, the root collection included:
/// it keeps the tree's recursive copy and destruction within a small stack.
inline constexpr std::size_t kYamlNestingLimit = 128;

/// How deep flow collections may nest before the events that follow are no longer
/// counted: libyaml's time per token grows with the flow depth, so one level past the
/// nesting limit is as deep as reading on stays linear.
inline constexpr std::size_t kYamlCountedFlowDepth = kYamlNestingLimit + 1;

/// How many %TAG directives one document may declare: libyaml compares every directive
/// with all earlier ones, so without a bound a text of directives costs quadratic time.
inline constexpr std::size_t kYamlTagDirectiveLimit = 32;

/// Expanded tag bytes allowed: this many, plus the next constant per byte of the text.
/// libyaml copies a %TAG prefix into every tag that uses it, so short handles can stand
/// for long tags; the allowance leaves room for every ordinary use of tags.
inline constexpr std::uint64_t kYamlTagBytesAllowance = 1'000'000;
inline constexpr std::uint64_t kYamlTagBytesPerTextByte = 10;

/// Alias expansions allowed per event of the document: an alias copies a whole node, so
/// nested aliases could otherwise grow the tree exponentially in the text's size.
inline constexpr std::uint64_t kYamlExpansionsPerEvent = 100;

/// Values built allowed (copies included): this many, plus the next constant per event.
/// Bounds the tree that the allowed expansions may build to a multiple of the text.
inline constexpr std::uint64_t kYamlValuesAllowance = 1'000'000;
inline constexpr std::uint64_t kYamlValuesPerEvent = 10;

/// Text bytes copied by alias expansions allowed: this many, plus the next constant per
/// byte of the text, so that copies of long scalars stay within a multiple of the text.
inline constexpr std::uint64_t kYamlCopiedBytesAllowance = 1'000'000;
inline constexpr std::uint64_t kYamlCopiedBytesPerTextByte = 10;

/// Admonitions made by wrapping may hold at most this many levels of admonitions, the
/// new one included: the JSON form indents every level further, so its size grows with
/// the square of the depth.
inline constexpr std::uint32_t kMaxAdmonitionDepth = 32;

}  // namespace lorvane::inject
