/*
 * Tests the JSON form of the document tree at three layers: how one double is laid out, how a
 * string is escaped, how a generic value is indented and ordered, and then whole documents through
 * document_to_json and the streaming write_document_json. Expected outputs are written out in
 * full, so member order, indentation and which optional members appear are all pinned by the test
 * text. Document cases either build a tree by hand or start from the shared nine-line example and
 * add blocks to it. The last two tests check how the tree is walked: a very deep chain run on a
 * small stack, and large trees whose text must reach the sink in several pieces.
 */
#include "parser/json.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/test_util.hpp"
#include "parser/test_examples.hpp"
#include "parser/testing/json.hpp"

namespace lorvane::parser {
namespace {

// The cases sit on both sides of each notation boundary: 0.00001 (exponent -5) stays plain while
// 1e-6 switches, and 1e15 stays plain while 1e16 becomes "1e+16". Integral values keep a ".0",
// negative zero keeps its sign, and the smallest subnormal and largest finite double use the
// shortest digits that read back.
TEST(FormatJsonDouble, Layout) {
  struct Case {
    double value;
    const char* want;
  };
  const Case cases[] = {
      {0.5, "0.5"},
      {2.0, "2.0"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {1.5, "1.5"},
      {12.25, "12.25"},
      {0.00001, "0.00001"},
      {0.000123, "0.000123"},
      {1e-6, "1e-6"},
      {2.5e-7, "2.5e-7"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e+16"},
      {1.5e16, "1.5e+16"},
      {123456789012345.6, "123456789012345.6"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {1e100, "1e+100"},
      {0.1 + 0.2, "0.30000000000000004"},
  };
  for (const Case& c : cases) {
    // Labels a failure with the expected text, since the loop alone would not say which case
    // failed.
    SCOPED_TRACE(c.want);
    EXPECT_EQ(format_json_double(c.value), c.want);
  }
}

TEST(AppendJsonString, Escapes) {
  struct Case {
    const char* name;
    std::string input;
    std::string want;
  };
  // "other controls" builds its input with an explicit length of 3 so that the embedded NUL is
  // kept. "unescaped" shows that slash, 0x7f and a two-byte UTF-8 character pass through as raw
  // bytes.
  const Case cases[] = {
      {"plain", "abc", "\"abc\""},
      {"two-character escapes", "\"\\\b\f\n\r\t", R"("\"\\\b\f\n\r\t")"},
      {"other controls", std::string("\x01\x1f\0", 3), R"("\u0001\u001f\u0000")"},
      {"unescaped", "/\x7f\xC3\xA9", "\"/\x7f\xC3\xA9\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string out;
    append_json_string(out, c.input);
    EXPECT_EQ(out, c.want);
  }
}

// The word-at-a-time scan must find an escape at every offset of a longer string.
TEST(AppendJsonString, EscapeAtEveryOffset) {
  // 0x7f and 0x80 need no escape; they check that the word scan flags neither the byte just past
  // the control range nor bytes with the high bit set. Seven specials, each at every offset of
  // lengths 1..40, give 7 × 820 = 5740 inputs.
  for (char special : {'"', '\\', '\n', '\x1f', '\x00', '\x7f', '\x80'}) {
    for (std::size_t length = 1; length <= 40; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::string input(length, 'a');
        input[at] = special;
        std::string want = "\"";
        // A small reference escaper for just the chosen specials; every other byte, including 'a',
        // 0x7f and 0x80, is copied unchanged.
        for (char c : input) {
          if (c == '"') want += "\\\"";
          else if (c == '\\') want += "\\\\";
          else if (c == '\n') want += "\\n";
          else if (c == '\x1f') want += "\\u001f";
          else if (c == '\x00') want += "\\u0000";
          else want += c;
        }
        want += '"';
        std::string out;
        append_json_string(out, input);
        // ASSERT ends the test at the first mismatch rather than reporting thousands of related
        // failures.
        ASSERT_EQ(out, want) << "length " << length << " at " << at;
      }
    }
  }
}

TEST(AppendJsonValue, AllKinds) {
  // Members are given as "b" then "a", so the output order "a", "b" shows that keys are sorted
  // rather than kept in insertion order.
  JsonObject inner{{"b", JsonValue(true)}, {"a", JsonValue(nullptr)}};
  // "Z" is printed first because byte order puts uppercase (0x5A) before lowercase. The uint64
  // maximum and int64 minimum print exactly, and the empty array and empty object stay on one line
  // as [] and {}.
  JsonObject object{
      {"u", JsonValue(std::uint64_t{18446744073709551615u})},
      {"n", JsonValue(std::int64_t{-9223372036854775807 - 1})},
      {"f", JsonValue(2.0)},
      {"s", JsonValue(std::string("x"))},
      {"arr", JsonValue(JsonArray{JsonValue(std::uint64_t{1}), JsonValue(JsonArray{})})},
      {"obj", JsonValue(inner)},
      {"empty", JsonValue(JsonObject{})},
      {"Z", JsonValue(false)},
  };
  std::string out;
  append_json_value(out, JsonValue(object), 0);
  EXPECT_EQ(out,
            "{\n"
            "  \"Z\": false,\n"
            "  \"arr\": [\n"
            "    1,\n"
            "    []\n"
            "  ],\n"
            "  \"empty\": {},\n"
            "  \"f\": 2.0,\n"
            "  \"n\": -9223372036854775808,\n"
            "  \"obj\": {\n"
            "    \"a\": null,\n"
            "    \"b\": true\n"
            "  },\n"
            "  \"s\": \"x\",\n"
            "  \"u\": 18446744073709551615\n"
            "}");
}

// In this example both the cover and the document carry the title and metadata, and "_comments"
// sorts after the capitalised keys because '_' is 0x5F. The section's "source" holds only the
// line.
TEST(DocumentToJson, NineLineExample) {
  EXPECT_EQ(document_to_json(testing::nine_line_document()),
            R"({
  "type": "document",
  "cover": {
    "type": "cover",
    "title": "SIDECAR Capability Demonstration",
    "metadata": {
      "Author": "Jorun Aldane",
      "Version": "v2026.04.19",
      "_comments": "Demo project for SIDECAR capability."
    }
  },
  "title": "SIDECAR Capability Demonstration",
  "metadata": {
    "Author": "Jorun Aldane",
    "Version": "v2026.04.19",
    "_comments": "Demo project for SIDECAR capability."
  },
  "children": [
    {
      "type": "section",
      "number": "1.",
      "title": "Purpose",
      "level": 1,
      "children": [
        {
          "type": "paragraph",
          "text": "The first paragraph is plain source text.",
          "node_id": "p-1.-0"
        }
      ],
      "node_id": "sec-1",
      "source": {
        "line": 7
      }
    }
  ],
  "node_id": "doc"
})");
}

// At document level a description set to the empty string still appears, whereas the cover leaves
// out its empty third field and its empty metadata. "children" appears even when empty.
TEST(DocumentToJson, OptionalMembers) {
  Document doc;
  doc.title = "T";
  doc.subtitle = "S";
  doc.description = "";
  doc.cover = DocumentCover{"T", "S", "", {}};
  EXPECT_EQ(document_to_json(doc), R"({
  "type": "document",
  "cover": {
    "type": "cover",
    "title": "T",
    "subtitle": "S"
  },
  "title": "T",
  "subtitle": "S",
  "description": "",
  "children": [],
  "node_id": "doc"
})");
}

// Members that are nullopt are left out (the figure's third field, the code block's first and
// fourth). Members that are set appear even when empty: alt "", caption "", columns [] and
// render_hints {}. Items inside a list carry no "type", while a ListItemNode placed directly in a
// section gets "type": "list_item".
TEST(DocumentToJson, EveryNodeKind) {
  Document doc;
  doc.title = "T";
  SectionNode section;
  section.number = "2.3";
  section.title = "S";
  section.level = 2;
  section.node_id = "sec-2.3";
  section.source = SourceLocation{12};
  section.semantic_type = "intro";
  section.render_hints = RenderHints{};
  ListItemNode nested{"two", {}, "li-b"};
  section.children.push_back(BulletListNode{{ListItemNode{"one", {nested}, "li-a"}}, "bl"});
  section.children.push_back(OrderedListNode{{}, "ol"});
  section.children.push_back(ListItemNode{"alone", {}, "li"});
  section.children.push_back(CoverNode{"full", {}, "cv"});
  section.children.push_back(FigureNode{"a.png", "", std::nullopt, "50%",
                                        RenderHints{{"alignment", JsonValue(std::string("c"))}},
                                        "fig"});
  section.children.push_back(CodeBlockNode{std::nullopt, "x", "", std::nullopt, "code"});
  section.children.push_back(
      TableNode{"a,b", std::nullopt, std::vector<std::string>{}, RenderHints{}, "tab"});
  AdmonitionNode note{"note", {}, std::nullopt, "adm"};
  section.children.push_back(note);
  doc.children.push_back(section);
  EXPECT_EQ(document_to_json(doc), R"({
  "type": "document",
  "title": "T",
  "children": [
    {
      "type": "section",
      "number": "2.3",
      "title": "S",
      "level": 2,
      "children": [
        {
          "type": "bullet_list",
          "items": [
            {
              "text": "one",
              "children": [
                {
                  "text": "two",
                  "node_id": "li-b"
                }
              ],
              "node_id": "li-a"
            }
          ],
          "node_id": "bl"
        },
        {
          "type": "ordered_list",
          "items": [],
          "node_id": "ol"
        },
        {
          "type": "list_item",
          "text": "alone",
          "node_id": "li"
        },
        {
          "type": "cover",
          "layout": "full",
          "fields": {},
          "node_id": "cv"
        },
        {
          "type": "figure",
          "src": "a.png",
          "alt": "",
          "width": "50%",
          "render_hints": {
            "alignment": "c"
          },
          "node_id": "fig"
        },
        {
          "type": "code_block",
          "content": "x",
          "caption": "",
          "node_id": "code"
        },
        {
          "type": "table",
          "data_source": "a,b",
          "columns": [],
          "render_hints": {},
          "node_id": "tab"
        },
        {
          "type": "admonition",
          "level": "note",
          "children": [],
          "node_id": "adm"
        }
      ],
      "node_id": "sec-2.3",
      "source": {
        "line": 12
      },
      "semantic_type": "intro",
      "render_hints": {}
    }
  ],
  "node_id": "doc"
})");
}

// The inner admonition must close before the outer's next child, and the outer's render_hints and
// node_id come after all its children. A walk without recursion has to restore this order on its
// own when it leaves a child. A section with no title still prints "title": "".
TEST(DocumentToJson, NestedAdmonitionsCloseInOrder) {
  Document doc;
  doc.title = "T";
  AdmonitionNode inner{"tip", {ParagraphNode{"p", "p0"}}, std::nullopt, "in"};
  AdmonitionNode outer{"note", {inner, ParagraphNode{"q", "p1"}},
                       RenderHints{{"title", JsonValue(std::string("X"))}}, "out"};
  SectionNode section;
  section.number = "1";
  section.level = 1;
  section.node_id = "sec-1";
  section.children.push_back(outer);
  doc.children.push_back(section);
  EXPECT_EQ(document_to_json(doc), R"({
  "type": "document",
  "title": "T",
  "children": [
    {
      "type": "section",
      "number": "1",
      "title": "",
      "level": 1,
      "children": [
        {
          "type": "admonition",
          "level": "note",
          "children": [
            {
              "type": "admonition",
              "level": "tip",
              "children": [
                {
                  "type": "paragraph",
                  "text": "p",
                  "node_id": "p0"
                }
              ],
              "node_id": "in"
            },
            {
              "type": "paragraph",
              "text": "q",
              "node_id": "p1"
            }
          ],
          "render_hints": {
            "title": "X"
          },
          "node_id": "out"
        }
      ],
      "node_id": "sec-1"
    }
  ],
  "node_id": "doc"
})");
}

// The pretty layout indents every level, so the text of a chain grows with the square of
// its depth; 2,000 levels keep it small while a walk that recursed per level would
// overflow the 256 KiB stack it runs on here.
TEST(DocumentToJson, DeepChainOnSmallStack) {
  // Each pass moves the current chain into a new wrapper, so the result is 2000 nested admonitions
  // with one child each, built without copying subtrees.
  constexpr int kDepth = 2000;
  NodeList chain;
  for (int i = 0; i < kDepth; ++i) {
    AdmonitionNode wrapper{"note", std::move(chain), std::nullopt, "a"};
    chain = NodeList{};
    chain.push_back(std::move(wrapper));
  }
  Document doc;
  SectionNode section;
  section.children = std::move(chain);
  doc.children.push_back(std::move(section));
  std::string json;
  testing::run_with_small_stack([&] { json = document_to_json(doc); }, 256 * 1024);
  // The tail shows the walk climbed back to the root after closing every level, and the count of
  // "admonition" strings shows that each level was written exactly once.
  EXPECT_TRUE(json.ends_with("\n  \"node_id\": \"doc\"\n}"));
  std::size_t opened = 0;
  // pos is advanced by one after each hit so that the same occurrence is not found again.
  for (std::size_t pos = 0; (pos = json.find("\"admonition\"", pos)) != std::string::npos; ++pos)
    ++opened;
  EXPECT_EQ(opened, static_cast<std::size_t>(kDepth));
}

TEST(WriteDocumentJson, LargeValuesReachTheSinkInPieces) {
  // Each document has some megabytes of JSON text, nearly all of it in one block, one
  // text or one metadata value, which must still reach the sink in several pieces; a
  // long text cut into pieces joins to its escaped form written whole.
  auto items = [](std::size_t count, bool nested) {
    std::vector<ListItemNode> out;
    for (std::size_t i = 0; i < count; ++i) {
      ListItemNode item{"item text " + std::to_string(i), {}, "li-" + std::to_string(i)};
      // With nested set, each item gets one child item, so the 20000-item bullet list holds 40000
      // item objects.
      if (nested) item.children.push_back(ListItemNode{"child", {}, "li-c"});
      out.push_back(std::move(item));
    }
    return out;
  };
  NodeList paragraphs;
  for (int i = 0; i < 40000; ++i)
    paragraphs.push_back(ParagraphNode{"paragraph text " + std::to_string(i), "p"});
  // Escapes and two-byte characters throughout, so the pieces cut through both.
  std::string long_text;
  while (long_text.size() < 4'000'000) long_text += "a \"line\" of caf\xC3\xA9 text\n";
  struct Case {
    const char* name;
    NodeList blocks;
    std::string comments;  // for the cover and the metadata, when not empty
    std::string long_text;  // a text the JSON holds, written whole below
  };
  // "long comments" puts a 2 MB prefix of the long text into metadata, so a single metadata value,
  // rather than a block, is what must be split.
  Case cases[] = {
      {"many paragraphs", std::move(paragraphs), "", ""},
      {"one bullet list with nested items", {BulletListNode{items(20000, true), "bl"}}, "", ""},
      {"one ordered list", {OrderedListNode{items(40000, false), "ol"}}, "", ""},
      {"one long paragraph", {ParagraphNode{long_text, "p"}}, "", long_text},
      {"long comments", {}, long_text.substr(0, 2'000'000), long_text.substr(0, 2'000'000)},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts from the example tree and appends to its first child, which the example provides as a
    // section; get_if is dereferenced without a check on that basis.
    Document doc = testing::nine_line_document();
    auto& section = *doc.children[0].get_if<SectionNode>();
    for (Node& block : c.blocks) section.children.push_back(std::move(block));
    // The chained assignment sets the same text in both the document's and the cover's metadata,
    // since the JSON form writes both.
    if (!c.comments.empty()) doc.metadata["_comments"] = doc.cover->metadata["_comments"] = c.comments;
    std::string joined;
    std::size_t largest = 0;
    write_document_json(doc, [&](std::string_view piece) {
      joined += piece;
      largest = std::max(largest, piece.size());
    });
    // If the largest piece is below a third of the total, the text arrived in more than three
    // pieces. For example, 9 MB of output needs every piece under 3 MB.
    EXPECT_LT(largest, joined.size() / 3);
    // The joined output must contain the text escaped in one call, so however the writer cuts the
    // text, its pieces join to the same escaping.
    if (!c.long_text.empty()) {
      std::string escaped;
      append_json_string(escaped, c.long_text);
      EXPECT_NE(joined.find(escaped), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace lorvane::parser
