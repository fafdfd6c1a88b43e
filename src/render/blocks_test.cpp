/*
 * Tests BlockRenderer and the free functions admonition_title, section_anchor and lower_case by
 * building small node trees with the helper factories below and comparing the rendered text with
 * exact expected strings. Most tests go through render_block, which reads images for a figure's
 * source, renders one node with a fresh renderer and then unseals placeholders as the assembled
 * page does. Compact templates turn every block kind into a short bracketed tag, so nesting and
 * component switches can be read straight from the output. Deep-tree tests run on a small stack
 * and check that nesting stops at kMaxNesting. The budget tests check how FillBudget pays for
 * repeated copies and for templates longer than the built-in text.
 */
#include "render/blocks.hpp"

#include <gtest/gtest.h>

#include "base/test_util.hpp"
#include "render/test_util.hpp"
#include "render/testing/reference.hpp"

namespace lorvane::render {
namespace {

using parser::AdmonitionNode;
using parser::BulletListNode;
using parser::CodeBlockNode;
using parser::CoverNode;
using parser::FigureNode;
using parser::JsonValue;
using parser::ListItemNode;
using parser::Node;
using parser::NodeList;
using parser::OrderedListNode;
using parser::ParagraphNode;
using parser::RenderHints;
using parser::SectionNode;
using parser::TableNode;

// Builds a section node; an empty `node_id` makes section_anchor fall back to number and title.
Node section(std::string number, std::string title, std::uint8_t level, NodeList children = {},
             std::string node_id = "") {
  SectionNode s;
  s.number = std::move(number);
  s.title = std::move(title);
  s.level = level;
  s.children = std::move(children);
  s.node_id = std::move(node_id);
  return s;
}

Node paragraph(std::string text) { return ParagraphNode{std::move(text), "p"}; }

// Without hints the admonition's title is its level as written (see TitleAndLevel).
Node admonition(std::string level, NodeList children,
                std::optional<RenderHints> hints = std::nullopt) {
  AdmonitionNode a;
  a.level = std::move(level);
  a.children = std::move(children);
  a.render_hints = std::move(hints);
  return a;
}

// An item's children are items again, so any depth of nesting can be built from this helper.
ListItemNode item(std::string text, std::vector<ListItemNode> children = {}) {
  return ListItemNode{std::move(text), std::move(children), "li"};
}

/// Short templates that show the structure of the output at a glance.
TemplateSet compact_templates() {
  // Figure, code block and table become single letters with no placeholders, so their presence or
  // absence shows as one character.
  TemplateSet t;
  t.section = "[S{LEVEL} {CONTENT}]";
  t.paragraph = "(P {TEXT})";
  t.list = "<{TAG} {ITEMS}>";
  t.figure = "F";
  t.code_block = "C";
  t.admonition = "[A {CONTENT}]";
  t.table = "T";
  return t;
}

/// One block through the renderer, paying from `budget` (none: unbounded).
std::string render_block(const Node& node, const TemplateSet& t, const RenderSettings& s,
                         FillBudget* budget = nullptr) {
  // Only a figure's `src` is given to read_images; every other kind passes an empty source.
  const FigureNode* figure = node.get_if<FigureNode>();
  const ImageFiles images = testing::read_images({figure != nullptr ? figure->src : ""});
  std::string out;
  // The renderer is a temporary, so the templates, settings, images and budget it refers to
  // outlive it until the end of the statement.
  BlockRenderer(t, s, images, budget).append_blocks(out, NodeList{node});
  unseal_placeholders(out);  // as the page does once it is assembled
  return out;
}

std::string render_blocks(const NodeList& nodes, const TemplateSet& t, const RenderSettings& s) {
  std::string out;
  // Unlike render_block, this neither reads images nor unseals placeholders; it is used where
  // neither matters.
  BlockRenderer(t, s, ImageFiles{}).append_blocks(out, nodes);
  return out;
}

std::string render_paragraph(std::string text, const TemplateSet& t) {
  return render_block(paragraph(std::move(text)), t, {});
}

std::string render_code_block(const CodeBlockNode& code, const TemplateSet& t) {
  return render_block(code, t, {});
}

/// The items of a list alone, through a list template that holds nothing else.
std::string list_items(Node list) {
  // A list template of only "{ITEMS}" drops the wrapper, so the result is the item HTML alone.
  TemplateSet t;
  t.list = "{ITEMS}";
  return render_block(list, t, {});
}

/// One item as a bullet list with children shows it (bold), or as an ordered list item.
std::string render_list_item(ListItemNode li, bool bold) {
  // A lone list item node renders as a bold item with no wrapper (see ItemTextWithLineFeed); the
  // non-bold case needs an ordered list around it.
  if (bold) return render_block(std::move(li), builtin_template_set(), {});
  return list_items(OrderedListNode{{std::move(li)}, "ol"});
}

TEST(RenderBlock, BuiltinSection) {
  const Node node = section("1.", "Purpose & <scope>", 1, {paragraph("Hi")}, "sec-1");
  EXPECT_EQ(render_block(node, builtin_template_set(), {}),
            "<section class=\"lrv-section lvl-1\" id=\"sec-1\">\n"
            "  <h2 class=\"lrv-section-title\">\n"
            "    <span class=\"lrv-secnum\">1.</span>\n"
            "    <span class=\"lrv-title\">Purpose &amp; &lt;scope&gt;</span>\n"
            "  </h2>\n"
            "  <div class=\"lrv-section-body\">\n"
            "    <p class=\"lrv-paragraph\">Hi</p>\n"
            "  </div>\n"
            "</section>");
}

TEST(RenderBlock, HeadingLevels) {
  TemplateSet t;
  t.section = "{LEVEL}:{HLEVEL}:h{HLEVEL}";
  // The heading level is level + 1 for levels 1 to 5; level 0 and every level above 5 give 6. For
  // example, level 3 gives h4 and level 255 gives h6.
  const std::pair<std::uint8_t, const char*> cases[] = {
      {0, "0:6:h6"}, {1, "1:2:h2"}, {2, "2:3:h3"}, {3, "3:4:h4"},
      {4, "4:5:h5"}, {5, "5:6:h6"}, {6, "6:6:h6"}, {255, "255:6:h6"},
  };
  for (const auto& [level, want] : cases) {
    // The level is converted to int so that the trace prints a number, not a character.
    SCOPED_TRACE(int{level});
    EXPECT_EQ(render_block(section("1", "x", level), t, {}), want);
  }
}

TEST(RenderBlock, ComponentSwitches) {
  TableNode table;
  FigureNode figure;
  figure.src = "https://example.org/a.png";
  // One section holding one block of every kind, including a bare list item and a cover, so that
  // each switch can be seen to remove just its own kind.
  const NodeList nodes = {
      section("1.", "S", 1,
              {paragraph("p"), BulletListNode{{item("x")}, "bl"},
               OrderedListNode{{item("y")}, "ol"}, item("z"), CoverNode{}, figure, CodeBlockNode{},
               table, admonition("note", {paragraph("q")})}),
  };
  struct Case {
    const char* name;
    std::map<std::string, bool, std::less<>> flags;
    std::string want;
  };
  // Through "<{TAG} {ITEMS}>" the bullet list shows as "ul" and the ordered list as "ol". Their
  // items are not bold, while the bare item "z" is bold.
  const std::string lists = "<ul <li>x</li>\n><ol <li>y</li>\n><li><strong>z</strong></li>\n";
  // Names missing from the map count as on, and unknown names change nothing. With a container
  // switched off, its wrapper goes but its children stay ("section off"). Switching off paragraph
  // empties the admonition to "[A ]", and switching off list_item empties both lists and drops the
  // bare item.
  const Case cases[] = {
      {"all on", {}, "[S1 (P p)" + lists + "FCT[A (P q)]]"},
      {"explicitly on",
       {{"paragraph", true}, {"section", true}},
       "[S1 (P p)" + lists + "FCT[A (P q)]]"},
      {"unrelated names",
       {{"header", false}, {"cover", false}},
       "[S1 (P p)" + lists + "FCT[A (P q)]]"},
      {"paragraph off", {{"paragraph", false}}, "[S1 " + lists + "FCT[A ]]"},
      {"section off", {{"section", false}}, "(P p)" + lists + "FCT[A (P q)]"},
      {"list_item off", {{"list_item", false}}, "[S1 (P p)<ul ><ol >FCT[A (P q)]]"},
      {"bullet_list off",
       {{"bullet_list", false}},
       "[S1 (P p)<ol <li>y</li>\n><li><strong>z</strong></li>\nFCT[A (P q)]]"},
      {"ordered_list off",
       {{"ordered_list", false}},
       "[S1 (P p)<ul <li>x</li>\n><li><strong>z</strong></li>\nFCT[A (P q)]]"},
      {"figure, code_block, table off",
       {{"figure", false}, {"code_block", false}, {"table", false}},
       "[S1 (P p)" + lists + "[A (P q)]]"},
      {"admonition off", {{"admonition", false}}, "[S1 (P p)" + lists + "FCT]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RenderSettings settings;
    // The map is replaced for each case, so flags from one case never carry into the next.
    settings.component_flags = c.flags;
    EXPECT_EQ(render_blocks(nodes, compact_templates(), settings), c.want);
  }
}

TEST(RenderParagraph, FirstLineBoldWhenTextHasLineFeed) {
  const TemplateSet t = builtin_template_set();
  // With a line feed, the first line is wrapped in strong and the later lines follow "<br/>\n";
  // the text is escaped either way.
  EXPECT_EQ(render_paragraph("one\ntwo\nthree", t),
            "<p class=\"lrv-paragraph\"><strong>one</strong><br/>\ntwo<br/>\nthree</p>");
  EXPECT_EQ(render_paragraph("plain <b> & 'q'", t),
            "<p class=\"lrv-paragraph\">plain &lt;b&gt; &amp; &#39;q&#39;</p>");
  // A leading line feed still produces an empty strong element.
  EXPECT_EQ(render_paragraph("\nrest", t),
            "<p class=\"lrv-paragraph\"><strong></strong><br/>\nrest</p>");
  // Empty text gives an empty paragraph element, with no strong.
  EXPECT_EQ(render_paragraph("", t), "<p class=\"lrv-paragraph\"></p>");
}

TEST(RenderLists, BulletItemsExample) {
  const std::vector<ListItemNode> items = {item("one", {item("two", {item("three")})}),
                                           item("four")};
  // Only the top-level items of a bullet list are bold. Each nested level opens its own bullet
  // list inside the parent item, and every item closes with "</li>\n".
  const std::string out = list_items(BulletListNode{items, "bl"});
  EXPECT_EQ(out,
            "<li><strong>one</strong>\n<ul class=\"lrv-list lrv-bullet-list\">\n<li>two\n<ul "
            "class=\"lrv-list lrv-bullet-list\">\n<li>three</li>\n</ul>\n</li>\n</ul>\n</li>\n"
            "<li>four</li>\n");
  // The same list through the list template.
  EXPECT_EQ(render_block(BulletListNode{items, "bl"}, builtin_template_set(), {}),
            "<ul class=\"lrv-list lrv-bullet-list\">\n" + out + "\n</ul>");
}

TEST(RenderLists, OrderedItemsAreNeverBold) {
  const std::vector<ListItemNode> items = {item("x"), item("y", {item("z")})};
  EXPECT_EQ(
      list_items(OrderedListNode{items, "ol"}),
      "<li>x</li>\n<li>y\n<ul class=\"lrv-list lrv-bullet-list\">\n<li>z</li>\n</ul>\n</li>\n");
  // Ordered items stay plain. Because every item ends in a line feed and the builtin list template
  // adds another before the closing tag, "\n\n</ol>" appears.
  EXPECT_EQ(render_block(OrderedListNode{{item("x"), item("y")}, "ol"}, builtin_template_set(), {}),
            "<ol class=\"lrv-list lrv-ordered-list\">\n<li>x</li>\n<li>y</li>\n\n</ol>");
  // An empty list still writes its wrapper, with only the two line feeds inside.
  EXPECT_EQ(render_block(OrderedListNode{{}, "ol"}, builtin_template_set(), {}),
            "<ol class=\"lrv-list lrv-ordered-list\">\n\n</ol>");
}

TEST(RenderLists, ItemTextWithLineFeed) {
  // Only the text before the first line feed is made bold, and escaping applies to both parts ("<"
  // becomes "&lt;").
  EXPECT_EQ(render_list_item(item("a\nb<"), true), "<li><strong>a</strong><br/>\nb&lt;</li>\n");
  EXPECT_EQ(render_list_item(item("a\nb"), false), "<li>a<br/>\nb</li>\n");
  EXPECT_EQ(render_list_item(item("a"), true), "<li><strong>a</strong></li>\n");
  // A list_item node on its own is bold, with nothing around it.
  EXPECT_EQ(render_block(item("solo"), builtin_template_set(), {}),
            "<li><strong>solo</strong></li>\n");
}

TEST(RenderLists, DeeplyNestedItemsDoNotRecurse) {
  NodeList list;
  list.emplace_back(OrderedListNode{{item("0")}, "ol"});
  ListItemNode& root = list[0].get_if<OrderedListNode>()->items[0];
  ListItemNode* tail = &root;
  // Builds a chain of 20000 items, each the only child of the one before. `tail` stays valid
  // because each vector is filled just once before moving down.
  for (int i = 1; i < 20000; ++i) {
    tail->children.push_back(item(std::to_string(i)));
    tail = &tail->children.back();
  }
  TemplateSet t;
  t.list = "{ITEMS}";
  std::string out;
  lorvane::testing::run_with_small_stack([&] { out = render_blocks(list, t, {}); }, 256 * 1024);
  // Expected text: each level opens "\n<ul ...>\n<li>i" after its parent's text, the innermost
  // closes "</li>\n", and then each of the 19999 levels closes with "</ul>\n</li>\n". Running on a
  // 256 KiB stack shows that the items are written without recursion.
  std::string want = "<li>0";
  for (int i = 1; i < 20000; ++i)
    want += "\n<ul class=\"lrv-list lrv-bullet-list\">\n<li>" + std::to_string(i);
  want += "</li>\n";
  for (int i = 1; i < 20000; ++i) want += "</ul>\n</li>\n";
  EXPECT_EQ(out, want);
  // The type destroys nested items recursively; unlink the chain first.
  while (!root.children.empty()) {
    // The child is moved out first, so the old contents that `root` drops hold only a moved-from
    // entry. Each step therefore frees one shallow level.
    ListItemNode next = std::move(root.children.front());
    root = std::move(next);
  }
}

TEST(RenderFigure, Pairs) {
  TemplateSet t;
  t.figure = "{SRC}|{ALT}|{WIDTH_ATTR}|{CAPTION}|{FIGURE_SRC}|{FIGURE_ALT}|{FIGURE_CAPTION}";
  FigureNode bare;
  bare.src = "https://example.org/a.png?x=1&y=2";
  // Every field has a plain and a FIGURE_ placeholder. A remote src stays a link, escaped ("&"
  // becomes "&amp;"). Unset alt, width and caption all give empty text.
  EXPECT_EQ(render_block(bare, t, {}),
            "https://example.org/a.png?x=1&amp;y=2||||https://example.org/a.png?x=1&amp;y=2||");
  FigureNode full = bare;
  full.alt = "A \"b\"";
  // A caption that is set but empty still produces an empty figcaption element in {CAPTION}.
  full.caption = "";
  full.width = "56%<";
  // The width becomes a style attribute with a leading space and is escaped inside it; both alt
  // placeholders receive the escaped alt.
  EXPECT_EQ(render_block(full, t, {}),
            "https://example.org/a.png?x=1&amp;y=2|A &quot;b&quot;| style=\"max-width:56%&lt;;\"|"
            "<figcaption class=\"lrv-figure-caption\"></figcaption>|"
            "https://example.org/a.png?x=1&amp;y=2|A &quot;b&quot;|");
  full.caption = "Cap <1>";
  const std::string out = render_block(full, t, {});
  EXPECT_NE(out.find("|<figcaption class=\"lrv-figure-caption\">Cap &lt;1&gt;</figcaption>|"),
            std::string::npos);
  // {FIGURE_CAPTION} is the last field, so the text after the final "|" is the escaped caption
  // alone, without the element.
  EXPECT_EQ(out.substr(out.rfind('|') + 1), "Cap &lt;1&gt;");
}

TEST(RenderFigure, LocalImageIsEmbedded) {
  testing::ScopedWorkDir dir;
  dir.write("img/a.svg", "<svg/>");
  FigureNode figure;
  figure.src = "img/a.svg";
  // A relative path is read from the working directory, and the file's bytes are embedded as a
  // base64 data URI of type image/svg+xml. An empty caption leaves a blank template line.
  EXPECT_EQ(
      render_block(figure, builtin_template_set(), {}),
      "<figure class=\"lrv-figure\">\n"
      "  <img class=\"lrv-figure-img\" src=\"data:image/svg+xml;base64,PHN2Zy8+\" alt=\"\"/>\n"
      "  \n"
      "</figure>");
}

TEST(RenderCodeBlock, LanguageCaptionAndContent) {
  const TemplateSet t = builtin_template_set();
  CodeBlockNode code;
  // With no language set, the class becomes "language-plain", and the caption div is left out.
  code.content = "if (a < b) {\n  x = \"y\";\n}";
  EXPECT_EQ(render_code_block(code, t),
            "<div class=\"lrv-codeblock\">\n  \n  <pre class=\"lrv-pre\"><code class=\"lrv-code "
            "language-plain\">if (a &lt; b) {\n  x = &quot;y&quot;;\n}</code></pre>\n</div>");
  // An empty language stays empty ("language-") rather than falling back, and a caption adds its
  // escaped div.
  code.language = "";
  code.caption = "Example & more";
  code.content = "x";
  EXPECT_EQ(render_code_block(code, t),
            "<div class=\"lrv-codeblock\">\n  <div class=\"lrv-codeblock-caption\">Example &amp; "
            "more</div>\n  <pre class=\"lrv-pre\"><code class=\"lrv-code language-\">x</code></pre>"
            "\n</div>");
  TemplateSet custom;
  custom.code_block = "{LANGUAGE}:{CONTENT}:{CODE}";
  code.language = "c++";
  code.content = "a{CODE}<b";
  // "{CODE}" in the content receives the escaped code at that place.
  EXPECT_EQ(render_code_block(code, custom), "c++:aa{CODE}&lt;b&lt;b:a{CODE}&lt;b");
}

TEST(RenderAdmonition, TitleAndLevel) {
  const TemplateSet t = builtin_template_set();
  EXPECT_EQ(render_block(admonition("WARNING", {paragraph("Careful.")}), t, {}),
            "<aside class=\"lrv-admonition lrv-admonition-warning\">\n"
            "  <div class=\"lrv-admonition-title\">WARNING</div>\n"
            "  <div class=\"lrv-admonition-body\"><p class=\"lrv-paragraph\">Careful.</p></div>\n"
            "</aside>");

  struct Case {
    const char* name;
    std::optional<RenderHints> hints;
    std::string want;
  };
  // The title hint is trimmed of white space, including a no-break space. A blank string, a number
  // or a missing key falls back to the level.
  const Case cases[] = {
      {"no hints", std::nullopt, "WARNING"},
      {"empty hints", RenderHints{}, "WARNING"},
      {"other keys", RenderHints{{"alignment", JsonValue(std::string("x"))}}, "WARNING"},
      {"trimmed title", RenderHints{{"title", JsonValue(std::string("  Heads up\u00A0"))}},
       "Heads up"},
      {"blank title", RenderHints{{"title", JsonValue(std::string(" \t "))}}, "WARNING"},
      {"number title", RenderHints{{"title", JsonValue(std::uint64_t{3})}}, "WARNING"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AdmonitionNode a;
    a.level = "WARNING";
    a.render_hints = c.hints;
    EXPECT_EQ(admonition_title(a), c.want);
  }
  // The title is escaped where it is filled in.
  TemplateSet custom;
  // The level is lower-cased and escaped for {LEVEL}. admonition_title returns unescaped text, and
  // the title is escaped only when the template is filled.
  custom.admonition = "{LEVEL}|{TITLE}";
  EXPECT_EQ(
      render_block(admonition("Tip<", {}, RenderHints{{"title", JsonValue(std::string("a&b"))}}),
                   custom, {}),
      "tip&lt;|a&amp;b");
}

TEST(RenderAdmonition, LevelUsesUnicodeLowerCaseIndependentOfLocale) {
  const std::pair<const char*, const char*> cases[] = {
      {"NOTE", "note"},
      {"\u00C0B", "\u00E0b"},                                    // Latin letters beyond ASCII
      {"\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
      {"\u03A3\u0391", "\u03C3\u03B1"},                          // sigma not at the end
      {"\u0130", "i\u0307"},                                     // dotted I, not Turkish rules
      {"I", "i"},
      {"\u65E5\u672C", "\u65E5\u672C"},
  };
  for (const auto& [level, want] : cases) {
    SCOPED_TRACE(level);
    EXPECT_EQ(lower_case(level), want);
  }
}

TEST(SectionAnchor, SlugOfTheIdentifier) {
  // Non-ASCII letters are dropped ("Ünïcode" gives "ncode"), Unicode spaces such as the no-break
  // and ideographic space become "-", and "_" survives at the ends where "-" is trimmed. When
  // every byte is dropped, the result is empty.
  const std::pair<const char*, const char*> cases[] = {
      {"A  B", "a-b"},
      {"--x--", "x"},
      {"a_b", "a_b"},
      {"__a__", "__a__"},
      {"\u00DCn\u00EFcode", "ncode"},
      {"...", ""},
      {"", ""},
      {"sec-2.3", "sec-2-3"},
      {"1.-Hello World", "1-hello-world"},
      {"a\u00A0b\u3000c\td", "a-b-c-d"},
      {"a-\u00E9-b", "a-b"},
      {"Tab\tEnd.", "tab-end"},
      {"x!@#y", "xy"},
  };
  for (const auto& [text, want] : cases) {
    SCOPED_TRACE(text);
    SectionNode s;
    s.node_id = text;
    EXPECT_EQ(section_anchor(s), want);
  }
}

TEST(SectionAnchor, FromIdentifierElseNumberAndTitle) {
  SectionNode s;
  s.number = "1.";
  s.title = "Hello World";
  s.node_id = "sec-2.3";
  // A non-empty identifier wins. When it is cleared, number, "-" and title are joined as "1.-Hello
  // World", which the slug turns into "1-hello-world".
  EXPECT_EQ(section_anchor(s), "sec-2-3");
  s.node_id.clear();
  EXPECT_EQ(section_anchor(s), "1-hello-world");
}

TEST(PlaceholdersInText, FollowThePairOrder) {
  // An admonition fills {TITLE} after its content is in place, so a paragraph reading "{TITLE}"
  // receives the escaped title.
  const TemplateSet t = builtin_template_set();
  // A paragraph "{TITLE}" inside an admonition becomes the admonition's escaped title.
  EXPECT_EQ(render_block(admonition("note", {paragraph("{TITLE}")},
                                    RenderHints{{"title", JsonValue(std::string("A<B"))}}),
                         t, {}),
            "<aside class=\"lrv-admonition lrv-admonition-note\">\n"
            "  <div class=\"lrv-admonition-title\">A&lt;B</div>\n"
            "  <div class=\"lrv-admonition-body\"><p class=\"lrv-paragraph\">A&lt;B</p></div>\n"
            "</aside>");
  // A section title "{CONTENT}" is replaced by the section's content.
  TemplateSet custom;
  // A section fills {TITLE} before {CONTENT}: the title "{CONTENT}" then receives the body, while
  // "{TITLE}" inside the body stays as written.
  custom.section = "<{TITLE}>{CONTENT}";
  custom.paragraph = "p:{TEXT}";
  EXPECT_EQ(render_block(section("1", "{CONTENT}", 1, {paragraph("x")}), custom, {}), "<p:x>p:x");
  // "{TITLE}" in a section's paragraph is left alone (the title went in first).
  EXPECT_EQ(render_block(section("1", "T", 1, {paragraph("{TITLE}")}), custom, {}), "<T>p:{TITLE}");
  // A list item "{CONTENT}" disappears.
  EXPECT_EQ(render_block(BulletListNode{{item("{CONTENT}")}, "bl"}, t, {}),
            "<ul class=\"lrv-list lrv-bullet-list\">\n<li></li>\n\n</ul>");
}

/// Admonitions nested `depth` deep, each holding "leaf {i}" and then the next one.
Node admonition_chain(int depth, const std::function<std::optional<RenderHints>(int)>& hints = {}) {
  // The chain is built inside out. The innermost level, depth - 1, holds only its leaf, and each
  // outer level i holds "leaf i" and then the next admonition. The optional callback supplies
  // hints by level index.
  Node node = admonition("note", {paragraph("leaf " + std::to_string(depth - 1))},
                         hints ? hints(depth - 1) : std::nullopt);
  for (int i = depth - 2; i >= 0; --i) {
    NodeList children;
    children.push_back(paragraph("leaf " + std::to_string(i)));
    children.push_back(std::move(node));
    node = admonition("note", std::move(children), hints ? hints(i) : std::nullopt);
  }
  return node;
}

using testing::count_of;

TEST(DeepTrees, ChainsAsDeepAsTheProgramBuildsStayExact) {
  // The deepest tree the program builds: a section around 32 admonitions, around a large
  // block. Every level keeps its template.
  TemplateSet t = compact_templates();
  // With a bare {TEXT} paragraph, the 1 MiB leaf appears once with nothing around it, and the 33
  // closing brackets are 32 admonitions plus the section.
  t.paragraph = "{TEXT}";
  const std::string large(1 << 20, 'w');
  Node inner = admonition("note", {paragraph(large)});
  for (int i = 0; i < 31; ++i) inner = admonition("note", {std::move(inner)});
  const std::string out = render_block(section("1", "s", 1, {std::move(inner)}), t, {});
  std::string want = "[S1 ";
  for (int i = 0; i < 32; ++i) want += "[A ";
  EXPECT_EQ(out, want + large + std::string(33, ']'));
}

TEST(DeepTrees, AtTheNestingBoundContentStaysAsWritten) {
  TemplateSet t = compact_templates();
  t.paragraph = "{TEXT}";
  // A section and 63 admonitions: 64 levels, all filled.
  const std::string full = render_block(section("1", "s", 1, {admonition_chain(63)}), t, {});
  // Counting the section, 64 levels are filled; each closes with one bracket.
  std::string want = "[S1 ";
  for (int i = 0; i < 63; ++i) want += "[A leaf " + std::to_string(i);
  want += std::string(64, ']');
  EXPECT_EQ(full, want);
  // One more admonition: it keeps its template, its content stays "{CONTENT}".
  const std::string over = render_block(section("1", "s", 1, {admonition_chain(64)}), t, {});
  // The 64th admonition keeps its template but not its content, so its leaf and anything deeper
  // never appear.
  want = "[S1 ";
  for (int i = 0; i < 63; ++i) want += "[A leaf " + std::to_string(i);
  want += "[A {CONTENT}]" + std::string(64, ']');
  EXPECT_EQ(over, want);
}

TEST(DeepTrees, HundredThousandAdmonitionsStopAtTheNestingBound) {
  const int depth = 100000;
  const Node chain = admonition_chain(depth);
  TemplateSet t = compact_templates();
  t.paragraph = "{TEXT},";
  std::string out;
  // Recursion stays bounded by the nesting bound, whatever the tree depth.
  lorvane::testing::run_with_small_stack([&] { out = render_block(chain, t, {}); }, 1024 * 1024);
  std::string want;
  for (int i = 0; i < kMaxNesting; ++i) want += "[A leaf " + std::to_string(i) + ",";
  want += "[A {CONTENT}]" + std::string(kMaxNesting, ']');
  EXPECT_EQ(out, want);

  // With builtin templates, the first level past the bound still writes its aside and leaves
  // exactly one unfilled {CONTENT}.
  const std::string builtin = render_block(chain, builtin_template_set(), {});
  EXPECT_EQ(count_of(builtin, "<aside"), std::size_t{kMaxNesting} + 1);
  EXPECT_EQ(count_of(builtin, "{CONTENT}"), 1u);
}

TEST(DeepTrees, PlaceholderDeepInsideGetsItsAdmonitionsTitle) {
  // Every filled level searches its content for "{TITLE}" after placing it: the innermost
  // paragraph receives the title of its own admonition.
  Node chain = admonition_chain(60, [](int i) {
    return RenderHints{{"title", JsonValue("t" + std::to_string(i))}};
  });
  // Walks down the second child of each level to the admonition with a single child, the
  // innermost, and replaces its leaf with "{TITLE}".
  auto* innermost = &chain;
  while (true) {
    auto& children = innermost->get_if<AdmonitionNode>()->children;
    if (children.size() < 2) {
      children[0] = paragraph("{TITLE}");
      break;
    }
    innermost = &children[1];
  }
  const std::string out = render_block(chain, builtin_template_set(), {});
  EXPECT_NE(out.find("<p class=\"lrv-paragraph\">t59</p>"), std::string::npos);
  EXPECT_EQ(out.find("{TITLE}"), std::string::npos);
}

TEST(DeepTrees, TemplatesThatRepeatTheirContentAreExactWithinTheBudget) {
  TemplateSet t = compact_templates();
  t.admonition = "[{CONTENT}|{CONTENT}]";
  t.paragraph = "{TEXT}";
  // Expected text for level i: "[" + inner + "|" + inner + "]", where inner is "leaf i" followed
  // by level i + 1, and level 10 is empty.
  const std::function<std::string(int)> expected = [&](int i) -> std::string {
    if (i == 10) return "";
    const std::string inner = "leaf " + std::to_string(i) + expected(i + 1);
    return "[" + inner + "|" + inner + "]";
  };
  // Ten doubling levels: 1024 copies of the innermost leaf, every wrapper kept.
  EXPECT_EQ(render_block(admonition_chain(10), t, {}), expected(0));
  // A 64 MiB budget covers all 1024 copies, so nothing is refused and the output equals the
  // unbudgeted one.
  FillBudget roomy(std::size_t{64} << 20);
  EXPECT_EQ(render_block(admonition_chain(10), t, {}, &roomy), expected(0));
  EXPECT_FALSE(roomy.refused());

  // A section title of 64 "{CONTENT}" places the content 65 times, section kept.
  TemplateSet titled = builtin_template_set();
  // With 64 "{CONTENT}" in the title and the body's own place, the paragraph appears 65 times.
  std::string title;
  for (int i = 0; i < 64; ++i) title += "{CONTENT}";
  FillBudget budget(std::size_t{64} << 20);
  const std::string page =
      render_block(section("1", title, 1, {paragraph("body")}), titled, {}, &budget);
  EXPECT_EQ(count_of(page, "<p class=\"lrv-paragraph\">body</p>"), 65u);
  EXPECT_EQ(count_of(page, "<section"), 1u);
  // The anchor comes from number and title: braces are dropped and the rest lower-cased, so the
  // slug starts "1-contentcontent".
  EXPECT_EQ(count_of(page, "id=\"1-contentcontent"), 1u);
}

TEST(DeepTrees, DoublingPastTheBudgetLeavesPlaceholdersAndStaysBounded) {
  TemplateSet t = compact_templates();
  t.admonition = "[{CONTENT}|{CONTENT}]";
  t.paragraph = "{TEXT}";
  // Sixty doubling levels would write 2^60 copies; the budget stops the copies, the
  // first copy of every level is still written.
  const std::size_t bytes = std::size_t{1} << 20;
  FillBudget budget(bytes);
  std::string out;
  const Node chain = admonition_chain(60);
  lorvane::testing::run_with_small_stack([&] { out = render_block(chain, t, {}, &budget); },
                                         1024 * 1024);
  EXPECT_TRUE(budget.refused());
  EXPECT_LE(out.size(), 2 * bytes);
  EXPECT_NE(out.find("{CONTENT}"), std::string::npos);
  for (int i = 0; i < 60; ++i) EXPECT_NE(out.find("leaf " + std::to_string(i)), std::string::npos);
  // rfind from position 0 only matches at the start, so this checks that the output begins with
  // the outermost level's first copy.
  EXPECT_EQ(out.rfind("[leaf 0", 0), 0u);

  // A section title "{CONTENT}" doubles the content as well.
  TemplateSet titled = compact_templates();
  titled.section = "<{TITLE}>{CONTENT}";
  titled.paragraph = "{TEXT}";
  Node node = paragraph("x");
  // Forty sections, each titled "{CONTENT}", so each level places its content twice, like the
  // doubling admonitions.
  for (int i = 0; i < 40; ++i) {
    NodeList children;
    children.push_back(std::move(node));
    node = section("1", "{CONTENT}", 1, std::move(children));
  }
  FillBudget small(bytes);
  EXPECT_LE(render_block(node, titled, {}, &small).size(), 2 * bytes);
  EXPECT_TRUE(small.refused());
}

// A block template is one of the page's inputs: its first use is free, and every later
// use pays what it adds beyond its kind's built-in text. A block the budget cannot pay for
// takes the built-in text; every other block is made as usual.
TEST(BlockTemplates, UsesBeyondTheFirstPayWhatTheTemplateAddsBeyondTheBuiltinText) {
  TemplateSet t = builtin_template_set();
  // The comment is 4 + 100 + 3 = 107 bytes, which is what the paragraph template adds beyond
  // kBuiltinParagraph.
  const std::string comment = "<!--" + std::string(100, 'x') + "-->";
  t.paragraph = std::string(kBuiltinParagraph) + comment;  // adds 107 bytes
  // Dropping the first byte of kBuiltinSection makes the template shorter than the built-in text,
  // so no use of it costs anything.
  t.section = std::string(kBuiltinSection).substr(1);      // shorter: always free
  const NodeList blocks = {paragraph("a"), paragraph("b"), paragraph("c"), paragraph("d")};
  const Node node = section("1", "s", 1, blocks);
  const std::string builtin_c = "<p class=\"lrv-paragraph\">c</p><p";
  {
    // The first paragraph is free and the budget pays for b and c, so d is refused and falls back
    // to the built-in text, followed here by the line feed.
    FillBudget budget(2 * 107);  // two more uses
    const std::string out = render_block(node, t, {}, &budget);
    EXPECT_EQ(count_of(out, comment), 3u);
    EXPECT_NE(out.find("<p class=\"lrv-paragraph\">d</p>\n"), std::string::npos);
    EXPECT_EQ(out.find("<p class=\"lrv-paragraph\">d</p><!--"), std::string::npos);
    EXPECT_TRUE(budget.refused());
    // The shorter section template costs nothing: a second section is still made with it.
    const std::string two = render_block(section("1", "s", 1, {node}), t, {}, &budget);
    // The budget is already spent, yet both sections still use the shortened template, whose tags
    // lack the leading "<".
    EXPECT_EQ(count_of(two, "section class"), 2u);
    EXPECT_EQ(count_of(two, "<section class"), 0u);
  }
  {
    // 3 × 107 = 321 bytes pays for b, c and d exactly, and nothing is refused.
    FillBudget budget(3 * 107);  // exactly enough
    EXPECT_EQ(count_of(render_block(node, t, {}, &budget), comment), 4u);
    EXPECT_FALSE(budget.refused());
  }
  {
    // The built-in texts themselves cost nothing, whatever is left.
    FillBudget budget(0);
    // Builtin templates add nothing beyond their own text, so even an empty budget gives the same
    // output as no budget.
    EXPECT_EQ(render_block(node, builtin_template_set(), {}, &budget),
              render_block(node, builtin_template_set(), {}));
    EXPECT_FALSE(budget.refused());
  }
}

// The copies a budget refused inside an inner admonition stay as written: the title pair of
// the admonition around it does not fill them.
TEST(BlockTemplates, RefusedCopiesAreNotFilledByTheBlocksAroundThem) {
  // Two hundred "{TITLE}" in the inner paragraph, each to receive a 400-byte title, against a
  // budget worth one hundred titles.
  std::string text;
  for (int i = 0; i < 200; ++i) text += "{TITLE}";
  const std::string long_title(400, 't');
  const Node note = admonition("note", {paragraph(text)},
                               RenderHints{{"title", JsonValue(long_title)}});
  const Node warning = admonition("warning", {note}, RenderHints{{"title", JsonValue("OUTER")}});
  FillBudget budget(100 * long_title.size());
  const std::string out = render_block(warning, builtin_template_set(), {}, &budget);
  EXPECT_TRUE(budget.refused());
  // More than 100 copies are made, the free first copy among them.
  const std::size_t made = count_of(out, long_title);
  EXPECT_GT(made, 100u);
  // 201 places in all: the 200 in the paragraph plus the builtin template's own title place. Each
  // one either got the long title or stayed "{TITLE}" after unsealing.
  EXPECT_EQ(made + count_of(out, "{TITLE}"), 201u);
  // The refused copies stay sealed while the outer admonition fills, so "OUTER" appears only in
  // its own title.
  EXPECT_EQ(count_of(out, "OUTER"), 1u);
}

TEST(DeepTrees, SectionsNestedDeepWithSectionOffDoNotRecurse) {
  // Builds 100000 nested sections, each holding "x" and then the next; the innermost holds
  // "bottom".
  Node node = section("1", "s", 1, {paragraph("bottom")});
  for (int i = 0; i < 100000; ++i) {
    NodeList children;
    children.push_back(paragraph("x"));
    children.push_back(std::move(node));
    node = section("1", "s", 1, std::move(children));
  }
  RenderSettings off;
  // With sections switched off, every section gives way to its children, so the output is the
  // 100000 "x" texts in order, then "bottom".
  off.component_flags["section"] = false;
  TemplateSet t = compact_templates();
  t.paragraph = "{TEXT}";
  std::string out;
  lorvane::testing::run_with_small_stack([&] { out = render_block(node, t, off); }, 1024 * 1024);
  EXPECT_EQ(out, std::string(100000, 'x') + "bottom");
  // With sections on, they nest up to the bound.
  std::string on_out;
  lorvane::testing::run_with_small_stack([&] { on_out = render_block(node, t, {}); }, 1024 * 1024);
  std::string want;
  // With sections on, kMaxNesting sections are filled and the next keeps its template with
  // {CONTENT} unfilled.
  for (int i = 0; i < kMaxNesting; ++i) want += "[S1 x";
  want += "[S1 {CONTENT}]" + std::string(kMaxNesting, ']');
  EXPECT_EQ(on_out, want);
}

}  // namespace
}  // namespace lorvane::render
