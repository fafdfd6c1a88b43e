#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "inject/merge_mode.hpp"
#include "inject/section_blocks.hpp"
#include "inject/sidecar_entries.hpp"

// The builders of injected blocks: an injection entry becomes a paragraph, code block,
// figure, table or admonition, which is then placed in the target section (or, for an
// admonition entry that names a block range, the range is wrapped instead).
namespace lorvane::inject {

enum class InjectionKind { kAdmonition, kCodeBlock, kParagraph, kTable, kFigure };

/// The builder that a type word chooses, compared byte for byte (lower case only).
std::optional<InjectionKind> injection_kind(std::string_view type);

/// Whether `type` is one of the six admonition type words.
bool is_admonition_type(std::string_view type);

/// Builds the block of `entry` (the entry at `entry_index` of its list) and places it in
/// `section`. Fails on a missing required key before anything is placed, or with the
/// placement and range errors; on an error the section is unchanged.
Status build_injection(const InjectionSpec& entry, std::uint64_t entry_index, InjectionKind kind,
                       SectionBlocks& section, const MergeMode& mode);

/// Each row's cells joined with ",".
std::vector<std::string> join_table_rows(const std::vector<std::vector<std::string>>& rows);

}  // namespace lorvane::inject
