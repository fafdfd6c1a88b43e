#include "render/outline.hpp"

#include <algorithm>

#include <vector>

#include "render/blocks.hpp"
#include "render/html.hpp"

namespace lorvane::render {
namespace {

void append_link(std::string& out, const parser::SectionNode& section) {
  out += "<a class=\"lrv-outline-link\" href=\"#";
  out += section_anchor(section);  // needs no escaping
  out += "\">";
  append_escaped_html(out, section.number);
  out += ' ';
  append_escaped_html(out, section.title);
  out += "</a>";
}

void append_leaf(std::string& out, const parser::SectionNode& section) {
  out +=
      "<li><div class=\"lrv-outline-row\">"
      "<span class=\"lrv-outline-spacer\" aria-hidden=\"true\"></span>";
  append_link(out, section);
  out += "</div></li>";
}

void append_opening(std::string& out, const parser::SectionNode& section, bool open) {
  out += open ? "<li><details open>" : "<li><details>";
  out +=
      "<summary><div class=\"lrv-outline-row\">"
      "<span class=\"lrv-outline-toggle\" aria-hidden=\"true\"></span>";
  append_link(out, section);
  out += "</div></summary><ul>";
}

}  // namespace

std::size_t estimate_outline_size(const parser::NodeList& children) {
  std::size_t estimate = 64;
  for (const parser::Node& node : children)
    if (const auto* s = node.get_if<parser::SectionNode>())
      estimate += 280 + 2 * (s->number.size() + s->title.size() + s->node_id.size());
  return estimate;
}

void append_outline_html(std::string& out, const parser::NodeList& children,
                         std::optional<std::uint8_t> max_depth) {
  const unsigned open_depth = max_depth ? std::max<unsigned>(*max_depth, 1) : 2;
  out += "<ul class=\"lrv-outline-tree\">";

  // The outline is a tree: each entry takes the following entries one level deeper as its
  // children, and an entry deeper than that has no parent and is left out. It is written
  // in one pass without building the tree. `open_levels` are the levels that take entries
  // at this point, innermost last, each with whether it has taken one yet. An entry is
  // written once it is known whether its children's level takes anything: at the next
  // entry taken, or when that level closes.
  struct OpenLevel {
    unsigned level;
    bool took = false;
  };
  std::vector<OpenLevel> open_levels = {{1}};
  const parser::SectionNode* pending = nullptr;  // taken, children unknown
  auto close_level = [&] {
    if (open_levels.back().took)
      out += "</ul></details></li>";
    else if (pending != nullptr)
      append_leaf(out, *pending);  // its children's level took nothing
    pending = nullptr;
    open_levels.pop_back();
  };
  for (const parser::Node& node : children) {
    const auto* section = node.get_if<parser::SectionNode>();
    if (section == nullptr) continue;
    const unsigned level = section->level == 0 ? 1 : section->level;
    while (level < open_levels.back().level) close_level();
    if (level > open_levels.back().level) continue;  // no parent at this place: left out
    if (pending != nullptr) {
      // The first child of the pending entry.
      const unsigned parent_level = open_levels.back().level - 1;
      append_opening(out, *pending, parent_level < open_depth);
      pending = nullptr;
    }
    open_levels.back().took = true;
    if (level < 255) {
      pending = section;
      open_levels.push_back({level + 1});
    } else {
      append_leaf(out, *section);  // nothing lies below level 255
    }
  }
  while (open_levels.size() > 1) close_level();
  out += "</ul>";
}

}  // namespace lorvane::render
