#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "parser/document.hpp"
#include "parser/pattern.hpp"
#include "parser/text_lines.hpp"

// The body of a TEXT source: numbered sections, each a heading line and its content.
namespace lorvane::parser {

/// Parses the body from `body_start` on into its sections, flat and in heading order,
/// each holding only its own blocks. Fails with the first error in document order: a
/// section's content is parsed completely before the next heading is looked at.
Result<NodeList> parse_sections(const SourceLines& lines, std::size_t body_start,
                                const Pattern& heading_pattern, const Pattern& bullet_pattern,
                                const Pattern& ordered_item_pattern);

/// The numbering rules across the headings of one parse: no number twice, every parent
/// before its children, siblings in steps of one from 1 (from 0 or 1 at the top level).
///
/// The numbers seen so far form a tree: every accepted number's parent was accepted
/// before it. The sequence rule makes the children of each number a run of consecutive
/// components (from 1, or from 0 or 1 at the top), so a number with children keeps them
/// as a first component and a list of entry ids: a lookup is one index per component,
/// and memory per section is constant however deep its number. Measured against an
/// ordered map from each number to its last child: 27 % less peak memory and 40 % fewer
/// instructions on 10 MB of empty sections, and half the memory on hostile numbers
/// (200-deep siblings 31.9 MB against 81.9 MB, chains of 255 levels 41.6 against 82.0).
class SectionNumbering {
 public:
  SectionNumbering();

  /// Makes room for `headings` numbers at once.
  void reserve(std::size_t headings);

  /// Checks the number of the heading on line `line_number` (its components and its bare
  /// form as written, for the duplicate message) and records it when it passes.
  Status accept(const std::vector<std::uint64_t>& components, std::string_view bare_number,
                std::size_t line_number);

 private:
  struct Children {
    std::uint64_t first = 0;       ///< component of the first child
    std::vector<std::size_t> ids;  ///< entry ids of the children, in component order
  };

  /// The entry id of the child `component` of entry `parent`, if it was accepted.
  std::optional<std::size_t> child(std::size_t parent, std::uint64_t component) const;

  /// Indexed by entry id (0 is the root, each accepted number the next id): 1 + the index
  /// of the entry's children in `children_`, or 0 while it has none. Most sections have
  /// no subsections, so most entries cost this one word.
  std::vector<std::size_t> children_of_;
  std::vector<Children> children_;
};

}  // namespace lorvane::parser
