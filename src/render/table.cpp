#include "render/table.hpp"

#include <algorithm>
#include <string_view>

#include "base/csv.hpp"
#include "render/fill.hpp"
#include "render/html.hpp"

namespace lorvane::render {
namespace {

void append_cell(std::string& out, std::string_view open, std::string_view text,
                 std::string_view close) {
  out += open;
  append_escaped_html(out, text);
  out += close;
}

}  // namespace

void append_table_element(std::string& out, const parser::TableNode& table, FillBudget* budget) {
  const std::string_view source = table.data_source;
  out += "<table class=\"lrv-table-inner\">";
  std::size_t width = 0;
  if (table.columns) {
    out += "<thead><tr>";
    for (const std::string& column : *table.columns) append_cell(out, "<th>", column, "</th>");
    out += "</tr></thead>";
    width = table.columns->size();
  } else {
    // The width is the largest cell count, so the rows are read twice rather than kept.
    std::size_t pos = 0;
    while (auto line = csv::next_line(source, pos)) width = std::max(width, csv::cell_count(*line));
  }
  out += "<tbody>";
  std::size_t pos = 0;
  bool any_row = false;
  constexpr std::string_view kEmptyCell = "<td></td>";
  while (auto line = csv::next_line(source, pos)) {
    any_row = true;
    out += "<tr>";
    std::size_t written = 0;
    csv::for_each_cell(*line, width, [&](std::string_view cell) {
      append_cell(out, "<td>", cell, "</td>");
      ++written;
    });
    // Padding is not in proportion to the text (one wide line among many short ones asks
    // for rows x width cells), so it is paid for; a row it cannot pay for stays short.
    if (written < width && pay_from(budget, (width - written) * kEmptyCell.size()))
      for (; written < width; ++written) out += kEmptyCell;
    out += "</tr>";
  }
  if (!any_row) {
    if (!table.columns) {
      out += "<tr><td></td></tr>";
    } else {
      out += "<tr><td colspan=\"";
      out += std::to_string(std::max<std::size_t>(width, 1));
      out += "\"></td></tr>";
    }
  }
  out += "</tbody></table>";
}

void append_table_html(std::string& out, const parser::TableNode& table,
                       std::string_view table_template, FillBudget* budget) {
  std::string caption;
  if (table.caption) {
    caption = "<div class=\"lrv-table-caption\">";
    append_escaped_html(caption, *table.caption);
    caption += "</div>";
  }
  // The table element is written straight into `out` (see write_fill).
  std::string data_source;
  FillRope rope(budget);
  write_fill(
      out, rope,
      [&](FillRope& r, const SlotTexts& texts) {
        r.reset(table_template);
        r.replace("{CAPTION}", caption);
        if (texts[0])
          r.replace("{TABLE}", *texts[0]);
        else
          r.replace_deferred("{TABLE}");
        if (data_source.empty() && r.contains("{DATA_SOURCE}"))
          data_source = escape_html(table.data_source);
        r.replace("{DATA_SOURCE}", data_source);
      },
      [&](int, std::string& o) { append_table_element(o, table, budget); });
}

}  // namespace lorvane::render
