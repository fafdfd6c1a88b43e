#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "parser/document.hpp"

// The outline of the page: a collapsible tree of links to the sections.
namespace lorvane::render {

/// Appends the outline of the document's top-level children: "<ul class="lrv-outline-tree">",
/// the items, "</ul>". Entries below the open depth start expanded (2 when
/// `max_depth` is unset, else the larger of `max_depth` and 1). Every top-level section
/// gives an entry; an entry more than one level below the previous entry at its depth has
/// no parent and is left out.
void append_outline_html(std::string& out, const parser::NodeList& children,
                         std::optional<std::uint8_t> max_depth);
/// About the size of the outline, for reserving room.
std::size_t estimate_outline_size(const parser::NodeList& children);

}  // namespace lorvane::render
