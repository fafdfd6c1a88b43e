/*
 * Splits table text into lines and cells: next_line moves a position held by the caller past each
 * blank line it skips, and cells gathers what for_each_cell yields.
 */
#include "base/csv.hpp"

#include <algorithm>

namespace lorvane::csv {

std::optional<std::string_view> next_line(std::string_view text, std::size_t& pos) {
  while (pos < text.size()) {
    const std::size_t nl = text.find('\n', pos);
    const std::size_t end = nl == std::string_view::npos ? text.size() : nl;
    const std::string_view line = text::trim(text.substr(pos, end - pos));
    // Steps past the line feed, or to the end when the last line has none, so the loop can go on
    // past a blank line.
    pos = nl == std::string_view::npos ? text.size() : nl + 1;
    if (!line.empty()) return line;
  }
  return std::nullopt;
}

std::size_t cell_count(std::string_view line) {
  return 1 + static_cast<std::size_t>(std::count(line.begin(), line.end(), ','));
}

std::vector<std::string> cells(std::string_view line) {
  std::vector<std::string> out;
  // A line with no comma still yields one cell, so an empty line gives a single empty cell.
  for_each_cell(line, cell_count(line), [&](std::string_view cell) { out.emplace_back(cell); });
  return out;
}

}  // namespace lorvane::csv
