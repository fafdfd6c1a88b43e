/*
 * Turns one injection entry into a block node and places it into the target section.
 * injection_kind maps the entry's type text to one of five kinds, and build_injection passes the
 * entry to that kind's builder. Each builder checks the fields its kind needs, returning an error
 * when one is missing. It then fills the node and takes its id from injected_node_id before
 * placement functions from placement.hpp insert it. An admonition whose target gives a block range
 * wraps existing blocks instead of adding a new one.
 */
#include "inject/builders.hpp"

#include <utility>

#include "base/csv.hpp"
#include "base/text.hpp"
#include "inject/placement.hpp"
#include "inject/render_hints.hpp"

namespace lorvane::inject {
namespace {

// The parts with `separator` between each two, none after the last.
std::string join(const std::vector<std::string>& parts, char separator) {
  // Reserves the separators (one fewer than the parts) plus the parts' lengths: {"a", "bc"} with
  // ',' needs 1 + 3 = 4 bytes for "a,bc"; an empty list gives an empty string.
  std::size_t total = parts.empty() ? 0 : parts.size() - 1;
  for (const std::string& part : parts) total += part.size();
  std::string out;
  out.reserve(total);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += separator;
    out += parts[i];
  }
  return out;
}

// Lines joined with "\n", no line end after the last.
std::string join_lines(const std::vector<std::string>& lines) { return join(lines, '\n'); }

Status build_paragraph(const InjectionSpec& entry, std::uint64_t entry_index,
                       SectionBlocks& section, const MergeMode& mode) {
  // The errors returned by the builders end the merge in lenient mode too, as the entry tests
  // show.
  if (!entry.text) return Error("paragraph injection requires text");
  parser::ParagraphNode paragraph{*entry.text, injected_node_id(entry, entry_index)};
  return place_block(section, std::move(paragraph), entry.target, mode);
}

Status build_code_block(const InjectionSpec& entry, std::uint64_t entry_index,
                        SectionBlocks& section, const MergeMode& mode) {
  // `content` wins over `code` when an entry gives both.
  const std::optional<std::string>& body = entry.content ? entry.content : entry.code;
  if (!body) return Error("code_block injection requires content or code");
  parser::CodeBlockNode code;
  code.language = entry.language;
  code.content = *body;
  code.caption = entry.caption;
  code.render_hints = convert_render_hints(entry.render_hints);
  code.node_id = injected_node_id(entry, entry_index);
  return place_block(section, std::move(code), entry.target, mode);
}

Status build_figure(const InjectionSpec& entry, std::uint64_t entry_index, SectionBlocks& section,
                    const MergeMode& mode) {
  if (!entry.src) return Error("figure injection requires src");
  parser::FigureNode figure;
  figure.src = *entry.src;
  figure.alt = entry.alt;
  figure.caption = entry.caption;
  figure.width = entry.width;
  // The `alignment` field is layered onto the render hints under the key "alignment"; in the JSON
  // test, a field value of "center" replaces a hint of "left".
  figure.render_hints = render_hints_with(entry.render_hints, "alignment", entry.alignment);
  figure.node_id = injected_node_id(entry, entry_index);
  return place_block(section, std::move(figure), entry.target, mode);
}

Status build_table(const InjectionSpec& entry, std::uint64_t entry_index, SectionBlocks& section,
                   const MergeMode& mode) {
  parser::TableNode table;
  // Table data is taken from the first source the entry gives, in this order: data_source, csv,
  // then headers together with rows.
  if (entry.data_source) {
    table.data_source = *entry.data_source;
    table.columns = entry.columns;
  } else if (entry.csv) {
    std::size_t pos = 0;
    // The first line of the CSV is the header; a csv holding only "\n" ends here with "CSV is
    // empty", as the tests show.
    const std::optional<std::string_view> header = csv::next_line(*entry.csv, pos);
    if (!header) return Error("CSV is empty");
    table.columns = csv::cells(*header);
    std::vector<std::vector<std::string>> rows;
    while (const std::optional<std::string_view> line = csv::next_line(*entry.csv, pos))
      rows.push_back(csv::cells(*line));
    // "A, B\r\n1,2\r\n" gives the columns A and B and the data source "1,2": cells are joined with
    // commas and rows with "\n", with no line end after the last row.
    table.data_source = join_lines(join_table_rows(rows));
  } else if (entry.headers && entry.rows) {
    table.columns = *entry.headers;
    table.data_source = join_lines(join_table_rows(*entry.rows));
  } else {
    return Error("table injection requires data_source, csv, or headers+rows");
  }
  table.caption = entry.caption;
  table.render_hints = convert_render_hints(entry.render_hints);
  table.node_id = injected_node_id(entry, entry_index);
  return place_block(section, std::move(table), entry.target, mode);
}

Status build_admonition(const InjectionSpec& entry, std::uint64_t entry_index,
                        SectionBlocks& section, const MergeMode& mode) {
  // With a block range, existing blocks are wrapped, and `text` and the other selectors are not
  // used.
  if (const auto range = block_range(entry.target))
    return wrap_block_range(section, entry, entry_index, range->first, range->second, mode);
  parser::AdmonitionNode admonition = make_admonition(entry, entry_index);
  if (entry.text) {
    // The body paragraph's id uses the entry's index, not its id: entry #2 gets "inj-2-p0" even
    // when it has an explicit id.
    std::string body_id = "inj-";
    body_id += std::to_string(entry_index);
    body_id += "-p0";
    admonition.children.push_back(parser::ParagraphNode{*entry.text, std::move(body_id)});
  }
  // A new admonition puts after_block before every other selector, prepend included.
  if (entry.target.after_block)
    return insert_after_block(section, std::move(admonition), *entry.target.after_block, mode);
  return place_block(section, std::move(admonition), entry.target, mode);
}

}  // namespace

std::optional<InjectionKind> injection_kind(std::string_view type) {
  // Types are matched case-sensitively, so "Tip" or "Code" gives nullopt and the entry is reported
  // as unsupported.
  if (is_admonition_type(type)) return InjectionKind::kAdmonition;
  if (type == "code" || type == "codeblock" || type == "code_block")
    return InjectionKind::kCodeBlock;
  if (type == "paragraph") return InjectionKind::kParagraph;
  if (type == "table") return InjectionKind::kTable;
  if (type == "figure") return InjectionKind::kFigure;
  return std::nullopt;
}

bool is_admonition_type(std::string_view type) {
  return type == "tip" || type == "note" || type == "warning" || type == "example" ||
         type == "important" || type == "admonition";
}

Status build_injection(const InjectionSpec& entry, std::uint64_t entry_index, InjectionKind kind,
                       SectionBlocks& section, const MergeMode& mode) {
  switch (kind) {
    case InjectionKind::kAdmonition:
      return build_admonition(entry, entry_index, section, mode);
    case InjectionKind::kCodeBlock:
      return build_code_block(entry, entry_index, section, mode);
    case InjectionKind::kParagraph:
      return build_paragraph(entry, entry_index, section, mode);
    case InjectionKind::kTable:
      return build_table(entry, entry_index, section, mode);
    case InjectionKind::kFigure:
      return build_figure(entry, entry_index, section, mode);
  }
  // A value outside the five kinds returns success without placing anything.
  return {};
}

std::vector<std::string> join_table_rows(const std::vector<std::vector<std::string>>& rows) {
  std::vector<std::string> lines;
  lines.reserve(rows.size());
  // Cells are joined with commas and no quoting: the row {"1", "2"} gives "1,2".
  for (const std::vector<std::string>& row : rows) lines.push_back(join(row, ','));
  return lines;
}

}  // namespace lorvane::inject
