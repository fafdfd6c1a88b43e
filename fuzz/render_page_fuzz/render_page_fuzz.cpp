// Renders documents and templates built from the input: nothing may crash, the page stays
// within the bound its budget states, a page the budget did not cut short equals the one
// the literal template fills give, and a page it did cut short is that page with some values
// left as their placeholders (or, where a block template is longer than its built-in text,
// some blocks in the built-in text).
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

#include "base/text.hpp"
#include "render/blocks.hpp"
#include "render/header.hpp"
#include "render/html.hpp"
#include "render/outline.hpp"
#include "render/page.hpp"
#include "render/testing/reference.hpp"

namespace {

using namespace lorvane;
using parser::Node;
using parser::NodeList;

const char* const kTokens[] = {"{CONTENT}", "{TITLE}",   "{BODY}",      "{TEXT}",   "{ITEMS}",
                               "{LEVEL}",   "{CODE}",    "{CSS_RESET}", "{HEADER}", "{OUTLINE}",
                               "{SCRIPTS}", "{CAPTION}", "{TABLE}",     "{SRC}",    "{",
                               "}",         "<",         "x",           "\n",       "TITLE}"};

std::string tokens(FuzzedDataProvider& in, std::size_t max) {
  std::string s;
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, max);
  for (std::size_t i = 0; i < n; ++i)
    s += kTokens[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kTokens) - 1)];
  return s;
}

std::string text(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) return tokens(in, 4);
  return text::lossy_utf8(in.ConsumeRandomLengthString(24));
}

parser::Document build_document(FuzzedDataProvider& in) {
  parser::Document d;
  d.title = text(in);
  if (in.ConsumeBool()) d.subtitle = text(in);
  if (in.ConsumeBool()) d.description = text(in);
  if (in.ConsumeBool()) d.metadata["Version"] = text(in);
  if (in.ConsumeBool()) d.cover = parser::DocumentCover{text(in), "", "", d.metadata};
  std::vector<NodeList*> open = {&d.children};
  for (int op = 0; op < 64 && in.remaining_bytes() > 0; ++op) {
    NodeList& here = *open.back();
    switch (in.ConsumeIntegralInRange(0, 9)) {
      case 0: {
        parser::SectionNode s;
        s.number = text(in);
        s.title = text(in);
        s.level = in.ConsumeIntegral<std::uint8_t>();
        if (in.ConsumeBool()) s.node_id = text(in);
        here.push_back(std::move(s));
        open.push_back(here.back().child_blocks());
        break;
      }
      case 1: {
        parser::AdmonitionNode a;
        a.level = text(in);
        if (in.ConsumeBool())
          a.render_hints = parser::RenderHints{{"title", parser::JsonValue(text(in))}};
        here.push_back(std::move(a));
        open.push_back(here.back().child_blocks());
        break;
      }
      case 2:
        if (open.size() > 1) open.pop_back();
        break;
      case 3:
        here.push_back(parser::ParagraphNode{text(in), "p"});
        break;
      case 4:
      case 5: {
        std::vector<parser::ListItemNode> items(in.ConsumeIntegralInRange(0, 3));
        for (auto& item : items) {
          item.text = text(in);
          if (in.ConsumeBool()) item.children.push_back(parser::ListItemNode{text(in), {}, "li"});
        }
        if (in.ConsumeBool())
          here.push_back(parser::BulletListNode{std::move(items), "bl"});
        else
          here.push_back(parser::OrderedListNode{std::move(items), "ol"});
        break;
      }
      case 6: {
        parser::TableNode t;
        t.data_source = text(in) + "," + text(in) + "\n" + text(in);
        if (in.ConsumeBool()) t.columns = std::vector<std::string>{text(in)};
        if (in.ConsumeBool()) t.caption = text(in);
        here.push_back(std::move(t));
        break;
      }
      case 7: {
        parser::CodeBlockNode c;
        c.content = text(in);
        if (in.ConsumeBool()) c.language = text(in);
        here.push_back(std::move(c));
        break;
      }
      case 8: {
        static const char* const kSources[] = {"", "https://example.org/a.png", "data:x",
                                               "missing.png", "/dev/zero"};
        parser::FigureNode f;
        f.src = kSources[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kSources) - 1)];
        if (in.ConsumeBool()) f.caption = text(in);
        here.push_back(std::move(f));
        break;
      }
      default: {
        // A chain deeper than the template bound.
        const int depth = in.ConsumeIntegralInRange(1, 100);
        Node node = parser::ParagraphNode{text(in), "p"};
        for (int i = 0; i < depth; ++i) {
          parser::AdmonitionNode a;
          a.level = "note";
          a.children.push_back(std::move(node));
          node = std::move(a);
        }
        here.push_back(std::move(node));
        break;
      }
    }
  }
  return d;
}

/// The page as the literal fills give it, its blocks rendered within `budget` (the page
/// may leave them out, so their size is not bounded by the page's).
std::string literal_page(const parser::Document& d, const render::TemplateSet& t,
                         const render::RenderSettings& s, render::FillBudget& budget) {
  std::string body = s.cover_enabled.value_or(true) ? render::render_document_intro(d) : "";
  render::BlockRenderer(t, s, render::ImageFiles{}, &budget).append_blocks(body, d.children);
  std::string content = body;
  if (s.outline_enabled.value_or(true)) {
    const std::string outline = render::reference::render_outline(d.children, s.outline_max_depth);
    content = *render::reference::fill_template(t.layout, {{"{OUTLINE_TITLE}", "Outline"},
                                                           {"{OUTLINE}", outline},
                                                           {"{CONTENT}", body},
                                                           {"{BODY}", ""}});
  }
  const std::string title = render::escape_html(d.title);
  const std::string header =
      s.header_enabled.value_or(true)
          ? render::render_page_header(d, s, t.header, render::ImageFiles{}, nullptr)
          : "";
  std::vector<render::reference::Placeholder> pairs = {
      {"{TITLE}", title}, {"{HEADER}", header}, {"{BODY}", content}, {"{COVER}", ""}};
  for (const char* p :
       {"{CSS_RESET}", "{CSS_VARIABLES}", "{CSS_LAYOUT}", "{CSS_BLOCKS}", "{CSS_HEADER}",
        "{CSS_COVER}", "{CSS}", "{HEADER_SVG_CSS}", "{LAYOUT_CSS}", "{COVER_CSS}", "{SECTION_CSS}",
        "{PARAGRAPH_CSS}", "{LIST_CSS}", "{FIGURE_CSS}", "{CODE_BLOCK_CSS}", "{ADMONITION_CSS}",
        "{TABLE_CSS}", "{SCRIPTS}"})
    pairs.emplace_back(p, "");
  return *render::reference::fill_template(t.base, pairs);
}

/// What a document gives the page: the bytes of its texts, and its units of markup (blocks,
/// list items, table data bytes: each may take markup of its own).
struct DocumentParts {
  std::size_t text_bytes = 0;
  std::size_t units = 1;
};

DocumentParts measure(const parser::Document& d) {
  DocumentParts parts;
  auto text = [&](const std::string& s) { parts.text_bytes += s.size(); };
  auto optional = [&](const std::optional<std::string>& s) {
    if (s) text(*s);
  };
  text(d.title);
  optional(d.subtitle);
  optional(d.description);
  for (const auto& [key, value] : d.metadata) parts.text_bytes += key.size() + value.size();
  if (d.cover) text(d.cover->title);
  std::vector<const parser::ListItemNode*> items;
  std::vector<const NodeList*> stack{&d.children};
  while (!stack.empty()) {
    const NodeList* list = stack.back();
    stack.pop_back();
    for (const Node& node : *list) {
      ++parts.units;
      if (const auto* s = node.get_if<parser::SectionNode>()) {
        text(s->number), text(s->title), text(s->node_id);
      } else if (const auto* a = node.get_if<parser::AdmonitionNode>()) {
        text(a->level);
        parts.text_bytes += render::admonition_title(*a).size();
      } else if (const auto* p = node.get_if<parser::ParagraphNode>()) {
        text(p->text);
      } else if (const auto* t = node.get_if<parser::TableNode>()) {
        text(t->data_source), optional(t->caption);
        parts.units += t->data_source.size();
        if (t->columns)
          for (const std::string& column : *t->columns) text(column), ++parts.units;
      } else if (const auto* c = node.get_if<parser::CodeBlockNode>()) {
        text(c->content), optional(c->language), optional(c->caption);
      } else if (const auto* f = node.get_if<parser::FigureNode>()) {
        text(f->src), optional(f->alt), optional(f->caption), optional(f->width);
      } else if (const auto* b = node.get_if<parser::BulletListNode>()) {
        for (const auto& item : b->items) items.push_back(&item);
      } else if (const auto* o = node.get_if<parser::OrderedListNode>()) {
        for (const auto& item : o->items) items.push_back(&item);
      }
      while (!items.empty()) {
        const parser::ListItemNode* item = items.back();
        items.pop_back();
        ++parts.units;
        text(item->text);
        for (const auto& child : item->children) items.push_back(&child);
      }
      if (const NodeList* children = node.child_blocks()) stack.push_back(children);
    }
  }
  return parts;
}

/// The bound every page keeps, whatever its budget (see FillBudget): one copy of each
/// template; the first copy that each fill makes of each value, which is at most 24 bytes
/// per byte of the document's text (escaping makes a byte at most 6, and the renderer shows
/// a text at up to 4 places: a section title in the section, its anchor and the outline, a
/// code block's text under "{CONTENT}" and "{CODE}"); the renderer's own markup, at most
/// 1 KiB per unit of the document (a block with its built-in template and outline entry, a
/// list item, a table cell); and what the budget paid for.
std::size_t stated_bound(const parser::Document& d, const render::TemplateSet& t,
                         std::size_t budget) {
  const DocumentParts parts = measure(d);
  std::size_t templates = 0;
  for (const std::string* tmpl : {&t.base, &t.layout, &t.header, &t.section, &t.paragraph,
                                  &t.list, &t.figure, &t.code_block, &t.admonition, &t.table})
    templates += tmpl->size();
  return templates + 24 * parts.text_bytes + 1024 * parts.units + budget;
}

/// Whether some block template is longer than its kind's built-in text: then a block that
/// the budget cannot pay for takes the built-in text, and a cut page is no longer the uncut
/// one with placeholders left in it.
bool may_take_builtin_templates(const render::TemplateSet& t) {
  const render::TemplateSet builtin = render::builtin_template_set();
  return t.section.size() > builtin.section.size() ||
         t.paragraph.size() > builtin.paragraph.size() || t.list.size() > builtin.list.size() ||
         t.figure.size() > builtin.figure.size() ||
         t.code_block.size() > builtin.code_block.size() ||
         t.admonition.size() > builtin.admonition.size() || t.table.size() > builtin.table.size();
}

/// The end of the placeholder ("{", upper-case letters or "_", "}") at `at` in `text`, or
/// npos when none starts there.
std::size_t placeholder_end(std::string_view text, std::size_t at) {
  if (text[at] != '{') return std::string_view::npos;
  std::size_t end = at + 1;
  while (end < text.size() && ((text[end] >= 'A' && text[end] <= 'Z') || text[end] == '_')) ++end;
  if (end == at + 1 || end == text.size() || text[end] != '}') return std::string_view::npos;
  return end + 1;
}

/// Whether `cut` can be `full` with some of its parts left as placeholders: the texts
/// between the placeholders of `cut` stand in `full` in the same order, the first at its
/// start and the last at its end.
bool is_cut_from(std::string_view cut, std::string_view full) {
  std::vector<std::string_view> parts;
  std::size_t from = 0;
  for (std::size_t at = 0; at < cut.size(); ++at) {
    const std::size_t end = placeholder_end(cut, at);
    if (end == std::string_view::npos) continue;
    parts.push_back(cut.substr(from, at - from));
    from = end;
    at = end - 1;
  }
  parts.push_back(cut.substr(from));
  if (parts.size() == 1) return cut == full;
  if (!full.starts_with(parts.front()) || !full.ends_with(parts.back())) return false;
  std::size_t matched = parts.front().size();
  for (std::size_t i = 1; i + 1 < parts.size(); ++i) {
    const std::size_t found = full.find(parts[i], matched);
    if (found == std::string_view::npos) return false;
    matched = found + parts[i].size();
  }
  return matched + parts.back().size() <= full.size();
}

/// The page with the given inputs and a budget of `bytes`; `refused` tells whether the
/// budget cut it short.
std::string page_with(const parser::Document& d, const render::PageInputs& inputs,
                      std::size_t bytes, bool& refused) {
  render::FillBudget budget(bytes);
  std::string page = render::render_page(d, inputs, budget);
  refused = budget.refused();
  return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  render::TemplateSet t = render::builtin_template_set();
  for (std::string* tmpl : {&t.base, &t.layout, &t.header, &t.section, &t.paragraph, &t.list,
                            &t.figure, &t.code_block, &t.admonition, &t.table})
    if (in.ConsumeBool()) *tmpl = tokens(in, 6);
  render::RenderSettings s;
  // The CSS paths point nowhere, so the style blocks are empty.
  s.css_reset = s.css_variables = s.css_layout = s.css_blocks = s.css_header = "";
  if (in.ConsumeBool()) s.outline_enabled = false;
  if (in.ConsumeBool()) s.cover_enabled = false;
  if (in.ConsumeBool()) s.header_enabled = false;
  if (in.ConsumeBool()) s.component_flags["section"] = false;
  if (in.ConsumeBool()) s.outline_max_depth = in.ConsumeIntegral<std::uint8_t>();
  const parser::Document d = build_document(in);
  // The image sources name no readable file and the CSS paths are empty, so the page reads
  // nothing.
  const render::PageInputs inputs{s, t, {}, {}};
  // Small budgets, so that templates that repeat their content, nested, reach them. The
  // page stays within its budget; a page that it did not cut short is the literal one.
  constexpr std::size_t kSmall = std::size_t{8} << 10;
  constexpr std::size_t kLarge = std::size_t{64} << 10;
  bool cut_short = false;
  const std::string page = page_with(d, inputs, kSmall, cut_short);
  if (page.size() > stated_bound(d, t, kSmall)) __builtin_trap();
  bool full_cut_short = false;
  const std::string full = cut_short ? page_with(d, inputs, kLarge, full_cut_short) : page;
  if (full_cut_short) return 0;
  // A cut page is the uncut page with some copies left as written: their placeholders.
  if (cut_short && !may_take_builtin_templates(t) && !is_cut_from(page, full)) __builtin_trap();
  render::FillBudget blocks_budget(kLarge);
  const std::string literal = literal_page(d, t, s, blocks_budget);
  if (!blocks_budget.refused() && full != literal) __builtin_trap();
  return 0;
}
