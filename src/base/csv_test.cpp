/*
 * Checks line reading and cell splitting on blank lines, carriage returns, empty cells, quotes and
 * a cell limit.
 */
#include "base/csv.hpp"

#include <gtest/gtest.h>

namespace lorvane::csv {
namespace {

using Cells = std::vector<std::string>;

TEST(Csv, LinesSkipBlanksAndCellsAreTrimmed) {
  // The carriage return is trimmed off, a line holding only white space (ASCII or not) is skipped,
  // and the last line has no line feed.
  const std::string_view text = "x\n\n y ,z\r\n \xC2\xA0\n,a ,\n\"a,b\"";
  std::size_t pos = 0;
  std::vector<Cells> rows;
  while (const std::optional<std::string_view> line = next_line(text, pos))
    rows.push_back(cells(*line));
  const std::vector<Cells> want = {{"x"}, {"y", "z"}, {"", "a", ""}, {"\"a", "b\""}};
  EXPECT_EQ(rows, want);  // no quoting: a quoted comma still splits
  EXPECT_EQ(pos, text.size());
  EXPECT_EQ(next_line(text, pos), std::nullopt);
  std::size_t start = 0;
  EXPECT_EQ(next_line("", start), std::nullopt);
  // Both inputs give nullopt at once: one is empty, and every line of the other is blank.
  EXPECT_EQ(next_line(" \n\t\n", start), std::nullopt);
}

TEST(Csv, CellsUpToALimit) {
  Cells got;
  for_each_cell("a, b ,c,d", 2, [&](std::string_view cell) { got.emplace_back(cell); });
  EXPECT_EQ(got, (Cells{"a", "b"}));
  EXPECT_EQ(cell_count("a,,b,"), 4u);
  // One more cell than commas, so "" yields a single empty cell.
  EXPECT_EQ(cells(""), Cells{""});
}

}  // namespace
}  // namespace lorvane::csv
