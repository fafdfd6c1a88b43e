#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.hpp"

// Comma-separated table text, read the one way for a table's CSV file (by the injector) and
// for its data source (by the renderer): lines end at each line feed, and blank ones are
// skipped; a line's cells are split at every "," (there is no quoting) and trimmed of
// Unicode white space.
namespace lorvane::csv {

/// The next line of `text` at or after `pos` that is not blank, trimmed; nullopt at the
/// end. `pos` moves past the line returned.
std::optional<std::string_view> next_line(std::string_view text, std::size_t& pos);

/// Calls `cell(text)` for each trimmed cell of `line`, left to right, up to `limit` cells.
template <typename Cell>
void for_each_cell(std::string_view line, std::size_t limit, Cell&& cell) {
  std::size_t start = 0;
  for (std::size_t n = 0; n < limit; ++n) {
    const std::size_t comma = line.find(',', start);
    cell(text::trim(
        line.substr(start, comma == std::string_view::npos ? line.size() - start : comma - start)));
    if (comma == std::string_view::npos) return;
    start = comma + 1;
  }
}

/// How many cells `line` has: one more than its commas.
std::size_t cell_count(std::string_view line);

/// The trimmed cells of `line`.
std::vector<std::string> cells(std::string_view line);

}  // namespace lorvane::csv
