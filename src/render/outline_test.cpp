/*
 * Tests the outline writer in two ways: against exact HTML for small documents, and against a
 * reference that first builds the outline as a tree with build_outline_tree and then renders it
 * with render_outline_items. Helpers build section nodes, the expected markup of an entry without
 * children, and a compact text form of a tree. A randomized test checks that the one-pass writer
 * and the reference give the same output across many level sequences and three open depths,
 * including the level-255 edge.
 */
#include "render/outline.hpp"

#include <gtest/gtest.h>

#include <random>

#include "render/blocks.hpp"
#include "render/templates.hpp"
#include "render/test_util.hpp"
#include "render/testing/reference.hpp"

namespace lorvane::render {
namespace {

using parser::Document;
using parser::DocumentCover;
using parser::Node;
using parser::NodeList;
using parser::ParagraphNode;
using parser::SectionNode;
using reference::build_outline_tree;
using reference::OutlineEntry;
using reference::render_outline_items;

// Gives each call a fresh string, so a test compares the whole of what append_outline_html
// appends.
std::string render_outline(const NodeList& children, std::optional<std::uint8_t> max_depth) {
  std::string out;
  append_outline_html(out, children, max_depth);
  return out;
}

Node section(std::string number, std::string title, std::uint8_t level, std::string node_id) {
  SectionNode s;
  s.number = std::move(number);
  s.title = std::move(title);
  s.level = level;
  s.node_id = std::move(node_id);
  return s;
}

/// Sections "1" to "n" with the given levels (identifiers "sec-{i}").
NodeList sections_at(const std::vector<int>& levels) {
  // The number and the identifier both come from the index i, so the first section is "0" with
  // "sec-0"; each level is cast to uint8_t, and every caller here passes values from 0 to 255.
  NodeList list;
  for (std::size_t i = 0; i < levels.size(); ++i)
    list.push_back(section(std::to_string(i), "T", static_cast<std::uint8_t>(levels[i]),
                           "sec-" + std::to_string(i)));
  return list;
}

// The markup append_leaf writes for an entry without children; `label` is inserted as given, so
// callers pass already escaped text.
std::string leaf(const std::string& anchor, const std::string& label) {
  return "<li><div class=\"lrv-outline-row\"><span class=\"lrv-outline-spacer\" "
         "aria-hidden=\"true\"></span><a class=\"lrv-outline-link\" href=\"#" +
         anchor + "\">" + label + "</a></div></li>";
}

/// The shape of an outline: "(" and ")" around children, "+"/"-" for open/closed details,
/// "." for a leaf; entries named by their anchors.
std::string shape(const std::vector<OutlineEntry>& entries) {
  // For example, an entry sec-0 with one child sec-1 gives "sec-0(sec-1 ) ": every entry is
  // followed by a space, including the last child before ")".
  std::string out;
  for (const OutlineEntry& e : entries) {
    out += e.anchor;
    if (!e.children.empty()) out += "(" + shape(e.children) + ")";
    out += " ";
  }
  return out;
}

// With the depth unset the open depth is 2, so "1." opens: its child "1.1" is level 2 and the
// entry's level 1 is below 2. "1.1" and "2." have no children and become leaves. The expected
// anchor "sec-1-1" shows section_anchor turning the dot in "sec-1.1" into a hyphen.
TEST(RenderOutline, ExampleByteForByte) {
  const NodeList children = {section("1.", "Purpose", 1, "sec-1"),
                             section("1.1", "Scope", 2, "sec-1.1"),
                             section("2.", "Design", 1, "sec-2")};
  EXPECT_EQ(
      render_outline(children, std::nullopt),
      "<ul class=\"lrv-outline-tree\"><li><details open><summary><div class=\"lrv-outline-row\">"
      "<span class=\"lrv-outline-toggle\" aria-hidden=\"true\"></span><a "
      "class=\"lrv-outline-link\" "
      "href=\"#sec-1\">1. Purpose</a></div></summary><ul><li><div class=\"lrv-outline-row\"><span "
      "class=\"lrv-outline-spacer\" aria-hidden=\"true\"></span><a class=\"lrv-outline-link\" "
      "href=\"#sec-1-1\">1.1 Scope</a></div></li></ul></details></li><li><div "
      "class=\"lrv-outline-row\"><span class=\"lrv-outline-spacer\" aria-hidden=\"true\"></span><a "
      "class=\"lrv-outline-link\" href=\"#sec-2\">2. Design</a></div></li></ul>");
}

// A document without sections still gets the empty list wrapper; the depth does not matter then.
TEST(RenderOutline, EmptyAndNonSections) {
  EXPECT_EQ(render_outline({}, std::nullopt), "<ul class=\"lrv-outline-tree\"></ul>");
  const NodeList only_paragraphs = {ParagraphNode{"p", "p"}};
  EXPECT_EQ(render_outline(only_paragraphs, 3), "<ul class=\"lrv-outline-tree\"></ul>");
}

// The first section has an empty node_id, and the expected anchor "1-a-b-c" comes from its number
// and title; the quote in "id\"q" does not appear in the anchor.
TEST(RenderOutline, LabelAndAnchorAreEscaped) {
  const NodeList children = {section("1.", "A <b> & \"c\"", 1, ""), section("2.", "x", 1, "id\"q")};
  EXPECT_EQ(render_outline(children, std::nullopt),
            "<ul class=\"lrv-outline-tree\">" +
                leaf("1-a-b-c", "1. A &lt;b&gt; &amp; &quot;c&quot;") + leaf("idq", "2. x") +
                "</ul>");
}

TEST(BuildOutlineTree, Nesting) {
  struct Case {
    const char* name;
    std::vector<int> levels;
    std::string want;
  };
  // In the first case, the last level-3 entry follows a level-1 entry, with no level-2 entry
  // between them to take it, so it is dropped.
  const Case cases[] = {
      {"1 2 3 1 3: chain, leaf, dropped", {1, 2, 3, 1, 3}, "sec-0(sec-1(sec-2 ) ) sec-3 "},
      {"entries before the first level-1 entry are dropped", {2, 3, 1}, "sec-2 "},
      {"siblings", {1, 2, 2, 2}, "sec-0(sec-1 sec-2 sec-3 ) "},
      {"back up two levels", {1, 2, 3, 2, 1}, "sec-0(sec-1(sec-2 ) sec-3 ) sec-4 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<OutlineEntry> flat;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      OutlineEntry& e = flat.emplace_back();
      e.anchor = "sec-" + std::to_string(i);
      // Level 0 is read as level 1, as append_outline_html does.
      e.level = static_cast<std::uint8_t>(c.levels[i] == 0 ? 1 : c.levels[i]);
    }
    auto [tree, stop] = build_outline_tree(flat, 1, 0);
    EXPECT_EQ(shape(tree), c.want);
    // `stop` equal to the entry count means every entry was consumed, dropped ones included.
    EXPECT_EQ(stop, c.levels.size());
  }
  // Through render_outline, the dropped entry does not appear at all.
  const std::string html = render_outline(sections_at({1, 2, 3, 1, 3}), std::nullopt);
  EXPECT_EQ(html.find("#sec-4"), std::string::npos);
  EXPECT_NE(html.find("#sec-3"), std::string::npos);
  // A section of level 0 is an entry of level 1.
  EXPECT_EQ(render_outline(sections_at({0, 2}), std::nullopt).substr(0, 47),
            "<ul class=\"lrv-outline-tree\"><li><details open>");
}

// Starting at level 2, the level-1 entry ends the run: two entries are built, and the stop index
// is 2.
TEST(BuildOutlineTree, StopsAtALowerLevel) {
  std::vector<OutlineEntry> flat(3);
  flat[0].level = 2;
  flat[1].level = 2;
  flat[2].level = 1;
  auto [tree, stop] = build_outline_tree(flat, 2, 0);
  EXPECT_EQ(tree.size(), 2u);
  EXPECT_EQ(stop, 2u);
}

TEST(BuildOutlineTree, LevelTwoHundredFiftyFiveEntriesAreLeaves) {
  // A chain 1..255, then two more entries at 255 and one at 254.
  std::vector<int> levels;
  for (int l = 1; l <= 255; ++l) levels.push_back(l);
  levels.push_back(255);
  levels.push_back(255);
  levels.push_back(254);
  std::vector<OutlineEntry> flat;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    OutlineEntry& e = flat.emplace_back();
    e.anchor = std::to_string(i);
    e.level = static_cast<std::uint8_t>(levels[i]);
  }
  auto [tree, stop] = build_outline_tree(flat, 1, 0);
  EXPECT_EQ(stop, levels.size());
  const OutlineEntry* e = &tree.at(0);
  // Each step goes one level down the single-child chain, so after 252 steps `e` is the level-253
  // entry.
  for (int l = 1; l < 253; ++l) {
    ASSERT_EQ(e->children.size(), 1u) << l;
    e = &e->children[0];
  }
  // Level 253 holds the level-254 entry and, after its 255 children, the last 254.
  ASSERT_EQ(e->level, 253);
  // The level-254 entry takes the chain's 255 and the two extra 255s (three leaves); the final 254
  // becomes its sibling under 253.
  ASSERT_EQ(e->children.size(), 2u);
  const OutlineEntry& at254 = e->children[0];
  ASSERT_EQ(at254.children.size(), 3u);
  for (const OutlineEntry& leaf_entry : at254.children) {
    EXPECT_EQ(leaf_entry.level, 255);
    EXPECT_TRUE(leaf_entry.children.empty());
  }
  EXPECT_EQ(e->children[1].anchor, std::to_string(levels.size() - 1));
}

TEST(RenderOutline, SameAsTheBuiltTree) {
  // render_outline writes the outline in one pass; it must equal the tree that
  // build_outline_tree builds, rendered by render_outline_items.
  std::mt19937 rng(99);
  // The fixed seed makes any failure repeat exactly. Lists hold up to 11 sections at levels 0 to
  // 4, and every tenth list uses levels 250 to 255 to reach the path where level 255 is always a
  // leaf.
  for (int iteration = 0; iteration < 3000; ++iteration) {
    std::vector<int> levels(rng() % 12);
    for (int& l : levels) l = static_cast<int>(rng() % 5);
    if (iteration % 10 == 0)
      for (int& l : levels) l = 250 + static_cast<int>(rng() % 6);
    const NodeList children = sections_at(levels);
    std::vector<OutlineEntry> flat;
    for (const Node& node : children) {
      const auto& s = *node.get_if<SectionNode>();
      OutlineEntry& e = flat.emplace_back();
      e.label = s.number + " " + s.title;
      e.anchor = section_anchor(s);
      e.level = s.level == 0 ? std::uint8_t{1} : s.level;
    }
    const std::vector<OutlineEntry> tree = build_outline_tree(flat, 1, 0).first;
    for (const std::optional<std::uint8_t> depth :
         {std::optional<std::uint8_t>(), std::optional<std::uint8_t>(3),
          std::optional<std::uint8_t>(255)}) {
      // The same rule as the writer: unset gives 2, and 0 is raised to 1.
      const unsigned open = depth ? std::max<unsigned>(*depth, 1) : 2;
      ASSERT_EQ(render_outline(children, depth),
                "<ul class=\"lrv-outline-tree\">" + render_outline_items(tree, open) + "</ul>")
          << ::testing::PrintToString(levels);
    }
  }
}

// An entry starts open when its own level is below the open depth. For example, depth 3 opens
// levels 1 and 2; 0 and 1 both become 1, so no entry opens.
TEST(RenderOutlineItems, OpenDepth) {
  // Levels 1, 2, 3, 4, each entry holding the next, and a level-1 leaf.
  const NodeList children = sections_at({1, 2, 3, 4, 1});
  struct Case {
    const char* name;
    std::optional<std::uint8_t> max_depth;
    int open;  // entries with children (levels 1 to 3) that start open
  };
  const Case cases[] = {
      {"unset: level 1 open", std::nullopt, 1},
      {"3: levels 1 and 2", 3, 2},
      {"0: none", 0, 0},
      {"1: none", 1, 0},
      {"255: all with children", 255, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string html = render_outline(children, c.max_depth);
    int open = 0;
    int closed = 0;
    for (std::size_t at = html.find("<details"); at != std::string::npos;
         at = html.find("<details", at + 1))
      (html.compare(at, 14, "<details open>") == 0 ? open : closed)++;
    EXPECT_EQ(open, c.open);
    EXPECT_EQ(open + closed, 3);
    // The leaves (level 4 and the last level 1) never get details, whatever the depth.
    EXPECT_NE(html.find(leaf("sec-3", "3 T")), std::string::npos);
    // The final "</ul>" shows that the last level-1 leaf ends the outline.
    EXPECT_NE(html.find(leaf("sec-4", "4 T") + "</ul>"), std::string::npos);
  }
  // An entry without children is a leaf even when every level would start open.
  std::vector<OutlineEntry> entries(1);
  entries[0].anchor = "a";
  entries[0].label = "L";
  EXPECT_EQ(render_outline_items(entries, 255), leaf("a", "L"));
}

}  // namespace
}  // namespace lorvane::render
