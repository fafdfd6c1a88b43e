/*
 * Tests for the parser's document tree: how `make_node_id` builds ids, the tag of each node kind,
 * and whether copies of `Document` and `Node` are deep. It also checks assignment,
 * `NodeList::extract`, and a chain of 100000 nested admonitions that is copied, moved and
 * destroyed inside `testing::run_with_small_stack`. The deep-copy tests mutate a copy at several
 * levels and then check that the source kept its old shape.
 */
#include "parser/document.hpp"

#include <gtest/gtest.h>

#include "base/test_util.hpp"

namespace lorvane::parser {
namespace {

// The cases pin these rules: parts follow the prefix joined by "-", and each space becomes "_" (so
// "a  b" gives "a__b"). Empty parts are dropped, and other white space and edge spaces are kept.
// With no non-empty part the prefix stands alone, as in "inj" and "doc".
TEST(MakeNodeId, Cases) {
  struct Case {
    const char* name;
    std::string want;
    std::string got;
  };
  // Every `got` is computed while the array is built, before any check runs; `SCOPED_TRACE` names
  // the case that fails.
  const Case cases[] = {
      {"section", "sec-2.2", make_node_id("sec", {"2.2"})},
      {"two parts", "p-1.-0", make_node_id("p", {"1.", "0"})},
      {"empty parts dropped", "li-a_b", make_node_id("li", {"", "a b", ""})},
      {"two spaces", "x-a__b", make_node_id("x", {"a  b"})},
      {"other white space kept",
       "x-a\tb\xC2\xA0"
       "c",
       make_node_id("x", {"a\tb\xC2\xA0"
                          "c"})},
      {"only empty parts", "inj", make_node_id("inj", {"", ""})},
      {"no parts", "doc", make_node_id("doc", {})},
      {"part not trimmed", "x-_a_", make_node_id("x", {" a "})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.got, c.want);
  }
}

// Checks the tag string of each of the ten kinds listed here, one default-built node per kind.
TEST(Node, TagsInDeclaredOrder) {
  EXPECT_EQ(Node(SectionNode{}).tag(), "section");
  EXPECT_EQ(Node(ParagraphNode{}).tag(), "paragraph");
  EXPECT_EQ(Node(BulletListNode{}).tag(), "bullet_list");
  EXPECT_EQ(Node(OrderedListNode{}).tag(), "ordered_list");
  EXPECT_EQ(Node(ListItemNode{}).tag(), "list_item");
  EXPECT_EQ(Node(CoverNode{}).tag(), "cover");
  EXPECT_EQ(Node(FigureNode{}).tag(), "figure");
  EXPECT_EQ(Node(CodeBlockNode{}).tag(), "code_block");
  EXPECT_EQ(Node(TableNode{}).tag(), "table");
  EXPECT_EQ(Node(AdmonitionNode{}).tag(), "admonition");
}

// Two levels of child lists, a section holding a paragraph and an admonition with a paragraph, so
// the copy tests can reach a nested list.
Document sample_document() {
  Document doc;
  doc.title = "T";
  doc.metadata = {{"Author", "a"}};
  SectionNode section;
  section.number = "1.";
  section.node_id = "sec-1";
  section.children.push_back(ParagraphNode{"p", "p-1.-0"});
  AdmonitionNode note;
  note.level = "note";
  note.children.push_back(ParagraphNode{"inner", "inj-0-p0"});
  section.children.push_back(std::move(note));
  doc.children.push_back(std::move(section));
  return doc;
}

TEST(DeepCopy, CopyIsIndependentOfSource) {
  const Document base = sample_document();
  Document copy = base;
  EXPECT_EQ(copy, base);
  // Changes the copy at both levels, appending inside the note and inserting at the section's
  // front; a copy that shared child lists with `base` would change `base` too.
  auto& section = *copy.children[0].get_if<SectionNode>();
  auto& note = *section.children[1].get_if<AdmonitionNode>();
  note.children.push_back(ParagraphNode{"added", "x"});
  section.children.insert(section.children.begin(), ParagraphNode{"first", "y"});
  EXPECT_NE(copy, base);
  const auto& base_section = *base.children[0].get_if<SectionNode>();
  ASSERT_EQ(base_section.children.size(), 2u);
  EXPECT_EQ(base_section.children[1].get_if<AdmonitionNode>()->children.size(), 1u);
}

// Sections and admonitions are copied member by member around their child lists: every
// member, set here to a value of its own, must come through.
TEST(DeepCopy, KeepsEveryMemberOfNodesWithChildren) {
  AdmonitionNode note;
  note.level = "WARNING";
  note.render_hints = RenderHints{{"tone", JsonValue(std::string("loud"))}};
  note.node_id = "inj-0";
  note.children.push_back(ParagraphNode{"inner", "inj-0-p0"});
  SectionNode section;
  section.number = "2.3";
  section.title = "Title";
  section.level = 2;
  section.node_id = "sec-2.3";
  section.source = SourceLocation{17};
  section.semantic_type = "summary";
  section.render_hints = RenderHints{{"columns", JsonValue(std::uint64_t{2})}};
  section.children.push_back(std::move(note));
  const Node original(std::move(section));

  // Copies a lone `Node` rather than a `Document`, so the node's own copy path is tested.
  const Node copy = original;
  EXPECT_EQ(copy, original);
  const SectionNode& copied = *copy.get_if<SectionNode>();
  EXPECT_EQ(copied.number, "2.3");
  EXPECT_EQ(copied.title, "Title");
  EXPECT_EQ(copied.level, 2);
  EXPECT_EQ(copied.node_id, "sec-2.3");
  EXPECT_EQ(copied.source, SourceLocation{17});
  EXPECT_EQ(copied.semantic_type, "summary");
  EXPECT_EQ(copied.render_hints, original.get_if<SectionNode>()->render_hints);
  ASSERT_EQ(copied.children.size(), 1u);
  const AdmonitionNode& copied_note = *copied.children[0].get_if<AdmonitionNode>();
  EXPECT_EQ(copied_note.level, "WARNING");
  EXPECT_EQ(copied_note.node_id, "inj-0");
  ASSERT_TRUE(copied_note.render_hints);
  EXPECT_EQ(copied_note.render_hints->at("tone"), JsonValue(std::string("loud")));
  EXPECT_EQ(copied_note.children, (NodeList{ParagraphNode{"inner", "inj-0-p0"}}));
}

TEST(DeepCopy, AssignmentReplacesOldTree) {
  Document a = sample_document();
  Document b;
  b = a;
  EXPECT_EQ(a, b);
  // Assigning an empty document must drop `b`'s old tree while `a` keeps its one section.
  b = Document{};
  EXPECT_TRUE(b.children.empty());
  EXPECT_EQ(a.children.size(), 1u);
}

TEST(NodeList, ExtractKeepsOrder) {
  NodeList list{ParagraphNode{"a", "1"}, ParagraphNode{"b", "2"}, ParagraphNode{"c", "3"},
                ParagraphNode{"d", "4"}};
  // The range is half-open: [1, 3) removes "b" and "c", and "d" moves up to index 1.
  std::vector<Node> removed = list.extract(1, 3);
  ASSERT_EQ(removed.size(), 2u);
  EXPECT_EQ(removed[0].get_if<ParagraphNode>()->text, "b");
  EXPECT_EQ(removed[1].get_if<ParagraphNode>()->text, "c");
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].get_if<ParagraphNode>()->text, "d");
}

// The number of admonitions nested in each other from `list` down to the first other node.
int chain_depth(const NodeList& list) {
  // Precondition: every list on the way holds at least one node, since `[0]` is read without a
  // size check.
  const NodeList* level = &list;
  int depth = 0;
  while (const auto* admonition = (*level)[0].get_if<AdmonitionNode>()) {
    level = &admonition->children;
    ++depth;
  }
  return depth;
}

// A chain of admonitions nested far deeper than the call stack could recurse through:
// copying, moving and destroying it must not overflow.
TEST(DeepTree, HundredThousandLevelsCopyAndDestroy) {
  // The chain is built from the leaf outward: each pass wraps the current chain in a new
  // admonition, so the final depth equals `kDepth`.
  constexpr int kDepth = 100000;
  NodeList chain;
  chain.push_back(ParagraphNode{"leaf", "p"});
  for (int i = 0; i < kDepth; ++i) {
    AdmonitionNode wrapper;
    wrapper.level = "note";
    wrapper.children = std::move(chain);
    // Gives `chain` a known empty state after the move before it takes the new wrapper.
    chain = NodeList{};
    chain.push_back(std::move(wrapper));
  }
  Document doc;
  SectionNode section;
  section.children = std::move(chain);
  doc.children.push_back(std::move(section));

  // A stack of 256 * 1024 bytes leaves under three bytes per level for 100000 levels, so any
  // per-level recursion in copying, moving or destroying would overflow it.
  testing::run_with_small_stack(
      [&] {
        Document copy = doc;
        // Walk the copy down to the leaf without recursion.
        const NodeList* level = &copy.children[0].get_if<SectionNode>()->children;
        int depth = 0;
        while (const auto* admonition = (*level)[0].get_if<AdmonitionNode>()) {
          level = &admonition->children;
          ++depth;
        }
        EXPECT_EQ(depth, kDepth);
        EXPECT_EQ((*level)[0].get_if<ParagraphNode>()->text, "leaf");
        // A lone node copies its subtree the same way.
        const Node section_copy = copy.children[0];
        EXPECT_EQ(chain_depth(section_copy.get_if<SectionNode>()->children), kDepth);
        Document moved = std::move(copy);
        // Assigning over `moved` destroys its deep tree inside the lambda.
        moved = doc;  // assignment drops the old deep tree
        // Resetting `doc` here destroys the original deep tree on the small stack too, not on the
        // test's own stack at its end.
        doc = Document{};
      },
      256 * 1024);
  // `doc` is captured by reference, so this confirms the lambda ran to its last step.
  EXPECT_TRUE(doc.children.empty());
}

}  // namespace
}  // namespace lorvane::parser
