/*
 * Builds the built-in template set and plain reference forms of placeholder filling and of the
 * section outline. fill_template rewrites the whole text once per pair and gives up past a byte
 * cap. render_outline turns the top-level sections into a flat list, build_outline_tree nests that
 * list by level, and render_outline_items writes the nested list items. Tree building moves
 * entries out of the flat list, so the list is spent afterwards.
 */
#include "render/testing/reference.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "render/blocks.hpp"
#include "render/html.hpp"
#include "render/templates.hpp"

namespace lorvane::render {

TemplateSet builtin_template_set() {
  // Positional aggregate initialisation: each built-in constant becomes an owned string in the
  // order TemplateSet declares its members.
  return TemplateSet{std::string(kBuiltinBase),      std::string(kBuiltinLayout),
                     std::string(kBuiltinHeader),    std::string(kBuiltinSection),
                     std::string(kBuiltinParagraph), std::string(kBuiltinList),
                     std::string(kBuiltinFigure),    std::string(kBuiltinCodeBlock),
                     std::string(kBuiltinAdmonition), std::string(kBuiltinTable)};
}

namespace reference {

std::optional<std::string> fill_template(std::string_view text,
                                         const std::vector<Placeholder>& pairs,
                                         std::size_t max_bytes) {
  // Checked before any pair, so an oversized text still yields nullopt when there are no pairs.
  if (text.size() > max_bytes) return std::nullopt;
  std::string current(text);
  for (const auto& [placeholder, value] : pairs) {
    // An empty placeholder would be found again at `done` on every step and never advance, so it
    // is skipped.
    if (placeholder.empty()) continue;
    std::string next;
    std::size_t done = 0;
    for (std::size_t pos = current.find(placeholder); pos != std::string::npos;
         pos = current.find(placeholder, done)) {
      next.append(current, done, pos - done);
      next.append(value);
      // The next search starts after the replaced occurrence in `current`, so the value just
      // inserted is not searched by this pair: "{A}" with value "{A}{A}" gives "{A}{A}" and stops.
      done = pos + placeholder.size();
      // Checked inside the loop so that growth is cut off before the rest of the text is appended.
      if (next.size() > max_bytes) return std::nullopt;
    }
    next.append(current, done);
    if (next.size() > max_bytes) return std::nullopt;
    current = std::move(next);
  }
  return current;
}

std::pair<std::vector<OutlineEntry>, std::size_t> build_outline_tree(
    std::vector<OutlineEntry>& flat, unsigned level, std::size_t start) {
  std::vector<OutlineEntry> result;
  std::size_t i = start;
  while (i < flat.size()) {
    const unsigned l = flat[i].level;
    // A shallower entry ends this level; the caller resumes from the returned position.
    if (l < level) break;
    if (l > level) {
      ++i;  // no parent at this level here: dropped
      continue;
    }
    OutlineEntry entry = std::move(flat[i]);
    ++i;
    // Levels are 8-bit: below 255 there is nothing, so such an entry stays a leaf.
    if (level < 255) {
      // For levels 1,2,2,1 the first entry takes both level-2 entries, the recursion returns 3,
      // and the last entry becomes its sibling.
      auto [children, stop] = build_outline_tree(flat, level + 1, i);
      entry.children = std::move(children);
      i = stop;
    }
    result.push_back(std::move(entry));
  }
  return {std::move(result), i};
}

std::string render_outline_items(const std::vector<OutlineEntry>& entries, unsigned open_depth) {
  std::string out;
  for (const OutlineEntry& entry : entries) {
    const std::string link = "<a class=\"lrv-outline-link\" href=\"#" + escape_html(entry.anchor) +
                             "\">" + escape_html(entry.label) + "</a>";
    out += "<li>";
    if (!entry.children.empty()) {
      out += entry.level < open_depth ? "<details open>" : "<details>";
      out +=
          "<summary><div class=\"lrv-outline-row\">"
          "<span class=\"lrv-outline-toggle\" aria-hidden=\"true\"></span>";
      out += link;
      out += "</div></summary><ul>";
      out += render_outline_items(entry.children, open_depth);
      out += "</ul></details>";
    } else {
      out +=
          "<div class=\"lrv-outline-row\">"
          "<span class=\"lrv-outline-spacer\" aria-hidden=\"true\"></span>";
      out += link;
      out += "</div>";
    }
    out += "</li>";
  }
  return out;
}

std::string render_outline(const parser::NodeList& children,
                           std::optional<std::uint8_t> max_depth) {
  std::vector<OutlineEntry> flat;
  for (const parser::Node& node : children) {
    const auto* s = node.get_if<parser::SectionNode>();
    if (s == nullptr) continue;
    OutlineEntry entry;
    entry.label = s->number + " " + s->title;
    entry.anchor = section_anchor(*s);
    entry.level = s->level == 0 ? 1 : s->level;
    flat.push_back(std::move(entry));
  }
  const std::vector<OutlineEntry> tree = build_outline_tree(flat, 1, 0).first;
  // Without max_depth only level-1 entries with children open (1 < 2); a max_depth of 0 is raised
  // to 1, which opens none, since levels start at 1.
  const unsigned open_depth = max_depth ? std::max<unsigned>(*max_depth, 1) : 2;
  return "<ul class=\"lrv-outline-tree\">" + render_outline_items(tree, open_depth) + "</ul>";
}

}  // namespace reference
}  // namespace lorvane::render
