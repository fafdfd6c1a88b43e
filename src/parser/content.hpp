#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "parser/document.hpp"
#include "parser/pattern.hpp"
#include "parser/text_lines.hpp"

// The content of one section: paragraphs, ordered lists and bullet lists nested up to
// three levels, with their node identifiers.
namespace lorvane::parser {

/// What the content parser reads besides the section's own first line and number. Only
/// views: the lines and patterns belong to the caller.
struct BodyContext {
  const SourceLines& lines;
  std::size_t body_start;
  const Pattern& heading;
  const Pattern& bullet;
  const Pattern& ordered_item;
};

/// The blocks of one section and the first line they did not take: the next heading
/// line, or the line count.
struct SectionContent {
  NodeList blocks;
  std::size_t next = 0;
};

/// Working memory of the content parser, which one parse reuses for all its sections.
///
/// A section is read in two passes: the first runs every pattern and every check and
/// notes only the kind and the end of each block; the second builds the blocks from those notes. So
/// each list of the tree (the section's blocks, a list's items, an item's children) is
/// allocated once at its final size, and no list of nodes is ever held twice. Measured
/// against building each block in one pass (lists grown as they are read): the same on
/// ordinary sources (3 % fewer instructions), but half the time on 10 MB of one-line
/// paragraphs (0.99 s against 1.84 s), where growing a list of 3.3 million nodes dominates.
struct ContentScratch {
  /// One note per block, in order: the number of lines from the end of the block before
  /// (or the first line) to the line after the block's last line, shifted left by two,
  /// with the block's kind in the low bits; written seven bits to a byte, so a note of a
  /// block of a few lines takes one byte. This bounds the memory of sources of tiny
  /// blocks: measured against a plain vector of {kind, end line} (16 bytes a note),
  /// `lorvane-cli parse` of 10 MB of one-line paragraphs peaks at 292 MB instead of
  /// 370 MB (parse_bench, this project's 8-core build machine); ordinary sources run in
  /// the same time either way.
  std::vector<std::uint8_t> blocks;
  /// The level (0, 1 or 2) of every bullet line of the section, in line order.
  std::vector<std::uint8_t> bullet_levels;
};

/// Parses the lines from `first_line` up to the next heading line (or the end) into the
/// blocks of the section numbered `number` (as written, trailing dot kept). Blank lines
/// separate blocks and leave no trace. Fails with the first breach of the paragraph and
/// list rules.
/// `scratch` is working memory that the caller reuses for every section of a source.
Result<SectionContent> parse_section_content(const BodyContext& context, std::size_t first_line,
                                             std::string_view number, ContentScratch& scratch);

}  // namespace lorvane::parser
