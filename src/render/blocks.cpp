#include "render/blocks.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

#include "base/text.hpp"
#include "render/fill.hpp"
#include "render/html.hpp"
#include "render/image.hpp"
#include "render/overloaded.hpp"
#include "render/table.hpp"

namespace lorvane::render {
namespace {

using parser::AdmonitionNode;
using parser::BulletListNode;
using parser::CodeBlockNode;
using parser::CoverNode;
using parser::FigureNode;
using parser::ListItemNode;
using parser::Node;
using parser::NodeList;
using parser::OrderedListNode;
using parser::ParagraphNode;
using parser::SectionNode;
using parser::TableNode;

constexpr std::string_view kNestedListOpen = "\n<ul class=\"lrv-list lrv-bullet-list\">\n";

/// Text that is cut at its first line feed: the first line (bold or not), "<br/>\n",
/// then the rest; without a line feed the whole text (bold or not).
void append_first_line_split(std::string& out, std::string_view text, bool bold) {
  const std::size_t nl = text.find('\n');
  const std::string_view first = text.substr(0, nl);
  if (bold) out += "<strong>";
  append_inline_html(out, first);
  if (bold) out += "</strong>";
  if (nl == std::string_view::npos) return;
  out += "<br/>\n";
  append_inline_html(out, text.substr(nl + 1));
}

/// The nested item lists being written, with the next item of each.
using ItemStack = std::vector<std::pair<const std::vector<ListItemNode>*, std::size_t>>;

/// One list item with all its nested items. Items can nest to any depth in the type, so
/// the nesting is walked with an explicit stack (reused across calls).
void append_list_item(std::string& out, const ListItemNode& item, bool bold, ItemStack& stack) {
  out += "<li>";
  append_first_line_split(out, item.text, bold);
  if (item.children.empty()) {
    out += "</li>\n";
    return;
  }
  out += kNestedListOpen;
  stack.clear();
  stack.emplace_back(&item.children, 0);
  while (!stack.empty()) {
    auto& [list, next] = stack.back();
    if (next == list->size()) {
      stack.pop_back();
      out += "</ul>\n</li>\n";
      continue;
    }
    const ListItemNode& child = (*list)[next++];
    out += "<li>";
    append_first_line_split(out, child.text, false);
    if (child.children.empty()) {
      out += "</li>\n";
    } else {
      out += kNestedListOpen;
      stack.emplace_back(&child.children, 0);
    }
  }
}

void append_items(std::string& out, const std::vector<ListItemNode>& items, bool bullet,
                  ItemStack& stack) {
  for (const ListItemNode& item : items)
    append_list_item(out, item, bullet && !item.children.empty(), stack);
}

/// The template of one block kind, with the built-in text it falls back to. A template is
/// one of the page's inputs, so its first use is free; every later use is paid from the
/// budget for what the template adds beyond the built-in text (which the renderer writes
/// for a block of that kind in any case). A use the budget cannot pay for takes the
/// built-in text, for that block only, as when the template file cannot be read.
class BlockTemplate {
 public:
  BlockTemplate(std::string_view text, std::string_view builtin)
      : text_(text), builtin_(builtin), cost_(added_bytes(text.size(), builtin.size())) {}

  /// The text of the next block of this kind: the template, or the built-in text when the
  /// budget cannot pay for it.
  std::string_view next(FillBudget* budget) {
    if (!used_) {
      used_ = true;
      return text_;
    }
    return pay_from(budget, cost_) ? text_ : builtin_;
  }

 private:
  std::string_view text_;
  std::string_view builtin_;
  std::size_t cost_;
  bool used_ = false;
};

std::string decimal(unsigned value) {
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace

/// Renders blocks into one output. Nested fills reuse ropes from the pool, so rendering
/// allocates little beyond the output and the escaped values.
class BlockRenderer::Impl {
 public:
  Impl(const TemplateSet& templates, const RenderSettings& settings, const ImageFiles& images,
       FillBudget* budget)
      : images_(images),
        budget_(budget),
        section_on_(settings.component_on("section")),
        paragraph_on_(settings.component_on("paragraph")),
        bullet_list_on_(settings.component_on("bullet_list")),
        ordered_list_on_(settings.component_on("ordered_list")),
        list_item_on_(settings.component_on("list_item")),
        figure_on_(settings.component_on("figure")),
        code_block_on_(settings.component_on("code_block")),
        table_on_(settings.component_on("table")),
        admonition_on_(settings.component_on("admonition")),
        section_(templates.section, kBuiltinSection),
        paragraph_(templates.paragraph, kBuiltinParagraph),
        list_(templates.list, kBuiltinList),
        figure_(templates.figure, kBuiltinFigure),
        code_block_(templates.code_block, kBuiltinCodeBlock),
        admonition_(templates.admonition, kBuiltinAdmonition),
        table_(templates.table, kBuiltinTable),
        pool_(budget) {}

  /// `depth` is the number of templates already open around `node`.
  void block(std::string& out, const Node& node, int depth) {
    node.visit(Overloaded{
        [&](const SectionNode& s) {
          if (section_on_)
            section(out, s, depth + 1);
          else
            unwrapped_sections(out, s.children, depth);
        },
        [&](const ParagraphNode& p) {
          if (paragraph_on_) paragraph(out, p.text);
        },
        [&](const BulletListNode& b) {
          if (bullet_list_on_) list(out, b.items, true);
        },
        [&](const OrderedListNode& o) {
          if (ordered_list_on_) list(out, o.items, false);
        },
        [&](const ListItemNode& li) {
          if (list_item_on_) append_list_item(out, li, true, item_stack_);
        },
        // A cover node never shows: the cover data reaches the page through the header and
        // the document intro.
        [&](const CoverNode&) {},
        [&](const FigureNode& f) {
          if (figure_on_) figure(out, f);
        },
        [&](const CodeBlockNode& c) {
          if (code_block_on_) code_block(out, c);
        },
        [&](const TableNode& t) {
          if (table_on_) append_table_html(out, t, table_.next(budget_), budget_);
        },
        [&](const AdmonitionNode& a) {
          if (admonition_on_) admonition(out, a, depth + 1);
        },
    });
  }

  void children(std::string& out, const NodeList& nodes, int depth) {
    for (const Node& node : nodes) block(out, node, depth);
  }

  void paragraph(std::string& out, std::string_view text) {
    const std::string_view tmpl = paragraph_.next(budget_);
    fill_with_content(
        out, 0,
        [&](FillRope& rope, const std::string* content) {
          rope.reset(tmpl);
          put(rope, "{TEXT}", content);
        },
        [&](std::string& o) { append_first_line_split(o, text, text.find('\n') != text.npos); });
  }

  void code_block(std::string& out, const CodeBlockNode& code) {
    std::string caption;
    if (code.caption) {
      caption = "<div class=\"lrv-codeblock-caption\">";
      append_escaped_html(caption, *code.caption);
      caption += "</div>";
    }
    const std::string language = code.language ? escape_html(*code.language) : std::string("plain");
    const std::string content = escape_html(code.content);
    RopePool::Lease rope(pool_);
    rope->reset(code_block_.next(budget_));
    rope->replace("{CAPTION}", caption);
    rope->replace("{LANGUAGE}", language);
    rope->replace("{CONTENT}", content);
    rope->replace("{CODE}", content);
    rope->append_to(out);
  }

 private:
  /// Writes `nodes` at `depth` as `block` does, taking the sections among them (and among
  /// their children, at any nesting) without their template, as the section component
  /// being off asks: with an explicit stack, since nothing bounds how deep they nest.
  void unwrapped_sections(std::string& out, const NodeList& nodes, int depth) {
    std::vector<std::pair<const NodeList*, std::size_t>> stack;
    stack.emplace_back(&nodes, 0);
    while (!stack.empty()) {
      auto& [list, next] = stack.back();
      if (next == list->size()) {
        stack.pop_back();
        continue;
      }
      const Node& node = (*list)[next++];
      if (const auto* s = node.get_if<SectionNode>())
        stack.emplace_back(&s->children, 0);
      else
        block(out, node, depth);
    }
  }

  /// Fills a template one of whose pairs takes rendered children (see write_fill):
  /// `fill(rope, content)` applies all pairs, with the content deferred (nullptr) or as a
  /// text; `produce` writes the content. Past `kMaxNesting` the content stays "{CONTENT}"
  /// as written.
  template <typename Fill, typename Produce>
  void fill_with_content(std::string& out, int level, Fill&& fill, Produce&& produce) {
    RopePool::Lease rope(pool_);
    if (level > kMaxNesting) {
      static const std::string kContentAsWritten = "{CONTENT}";
      fill(*rope, &kContentAsWritten);
      rope->append_to(out);
      return;
    }
    write_fill(
        out, *rope,
        [&](FillRope& r, const SlotTexts& texts) {
          fill(r, texts[0] ? &*texts[0] : nullptr);
        },
        [&](int, std::string& o) { produce(o); });
  }

  static void put(FillRope& rope, std::string_view placeholder, const std::string* content) {
    if (content != nullptr)
      rope.replace(placeholder, *content);
    else
      rope.replace_deferred(placeholder);
  }

  /// Fills the section template at `level`.
  void section(std::string& out, const SectionNode& s, int level) {
    const unsigned heading = s.level >= 1 && s.level <= 4 ? s.level + 1u : 6u;
    const std::string level_text = decimal(s.level);
    const std::string heading_text = decimal(heading);
    const std::string anchor = section_anchor(s);
    const std::string number = escape_html(s.number);
    const std::string title = escape_html(s.title);
    const std::string_view tmpl = section_.next(budget_);
    fill_with_content(
        out, level,
        [&](FillRope& rope, const std::string* content) {
          rope.reset(tmpl);
          rope.replace("{LEVEL}", level_text);
          rope.replace("{ANCHOR}", anchor);
          rope.replace("{HLEVEL}", heading_text);
          rope.replace("{SECNUM}", number);
          rope.replace("{TITLE}", title);
          put(rope, "{CONTENT}", content);
        },
        [&](std::string& o) { children(o, s.children, level); });
  }

  void list(std::string& out, const std::vector<ListItemNode>& items, bool bullet) {
    const std::string_view tmpl = list_.next(budget_);
    fill_with_content(
        out, 0,
        [&](FillRope& rope, const std::string* content) {
          rope.reset(tmpl);
          rope.replace("{TAG}", bullet ? "ul" : "ol");
          rope.replace("{LIST_CLASS}", bullet ? "lrv-bullet-list" : "lrv-ordered-list");
          put(rope, "{ITEMS}", content);
          rope.replace("{CONTENT}", "");
        },
        [&](std::string& o) {
          if (list_item_on_) append_items(o, items, bullet, item_stack_);
        });
  }

  void figure(std::string& out, const FigureNode& f) {
    const std::string alt = f.alt ? escape_html(*f.alt) : std::string();
    std::string width;
    if (f.width) {
      width = " style=\"max-width:";
      append_escaped_html(width, *f.width);
      width += ";\"";
    }
    const std::string caption_text = f.caption ? escape_html(*f.caption) : std::string();
    std::string caption;
    if (f.caption)
      caption = "<figcaption class=\"lrv-figure-caption\">" + caption_text + "</figcaption>";
    // An image is embedded (and paid for) only when the fill places its source.
    std::optional<std::string_view> src;
    std::string src_storage;
    auto place_src = [&](FillRope& rope, std::string_view placeholder) {
      if (!src && rope.contains(placeholder))
        src = image_src_html(f.src, images_, budget_, src_storage);
      rope.replace(placeholder, src ? *src : std::string_view());
    };
    RopePool::Lease rope(pool_);
    rope->reset(figure_.next(budget_));
    place_src(*rope, "{SRC}");
    rope->replace("{ALT}", alt);
    rope->replace("{WIDTH_ATTR}", width);
    rope->replace("{CAPTION}", caption);
    place_src(*rope, "{FIGURE_SRC}");
    rope->replace("{FIGURE_ALT}", alt);
    rope->replace("{FIGURE_CAPTION}", caption_text);
    rope->append_to(out);
  }

  /// Like `section`, for the admonition template.
  void admonition(std::string& out, const AdmonitionNode& a, int level) {
    const std::string kind = escape_html(lower_case(a.level));
    const std::string title = escape_html(admonition_title(a));
    const std::string_view tmpl = admonition_.next(budget_);
    fill_with_content(
        out, level,
        [&](FillRope& rope, const std::string* content) {
          rope.reset(tmpl);
          rope.replace("{LEVEL}", kind);
          put(rope, "{CONTENT}", content);
          rope.replace("{TITLE}", title);
        },
        [&](std::string& o) { children(o, a.children, level); });
  }

  const ImageFiles& images_;
  FillBudget* const budget_;
  const bool section_on_;
  const bool paragraph_on_;
  const bool bullet_list_on_;
  const bool ordered_list_on_;
  const bool list_item_on_;
  const bool figure_on_;
  const bool code_block_on_;
  const bool table_on_;
  const bool admonition_on_;
  BlockTemplate section_;
  BlockTemplate paragraph_;
  BlockTemplate list_;
  BlockTemplate figure_;
  BlockTemplate code_block_;
  BlockTemplate admonition_;
  BlockTemplate table_;
  RopePool pool_;
  ItemStack item_stack_;
};

namespace {

bool is_slug_hyphen(char32_t cp) { return cp == '-' || cp == '.' || text::is_white_space(cp); }

/// Appends the slug of the texts fed to it, as if they were one text.
class Slugger {
 public:
  explicit Slugger(std::string& out) : out_(out), start_(out.size()) {}
  void feed(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
      const char32_t cp = text::decode_utf8(text, pos);
      if (is_slug_hyphen(cp)) {
        hyphen_ = out_.size() > start_;  // a run of hyphens waits for a kept character
        continue;
      }
      const bool kept = (cp >= 'A' && cp <= 'Z') || (cp >= 'a' && cp <= 'z') ||
                        (cp >= '0' && cp <= '9') || cp == '_';
      if (!kept) continue;  // dropped; a waiting hyphen still waits
      const char c = text::to_ascii_lower(static_cast<char>(cp));
      if (hyphen_) out_ += '-';
      hyphen_ = false;
      out_ += c;
    }
  }

 private:
  std::string& out_;
  const std::size_t start_;
  bool hyphen_ = false;
};

}  // namespace

BlockRenderer::BlockRenderer(const TemplateSet& templates, const RenderSettings& settings,
                             const ImageFiles& images, FillBudget* budget)
    : impl_(std::make_unique<Impl>(templates, settings, images, budget)) {}

BlockRenderer::~BlockRenderer() = default;

void BlockRenderer::append_blocks(std::string& out, const NodeList& nodes) {
  impl_->children(out, nodes, 0);
}

std::string admonition_title(const AdmonitionNode& admonition) {
  if (admonition.render_hints) {
    const auto it = admonition.render_hints->find("title");
    if (it != admonition.render_hints->end()) {
      if (const auto* title = std::get_if<std::string>(&it->second.value)) {
        const std::string_view trimmed = text::trim(*title);
        if (!trimmed.empty()) return std::string(trimmed);
      }
    }
  }
  return admonition.level;
}

std::string section_anchor(const SectionNode& section) {
  std::string out;
  Slugger slug(out);
  if (!section.node_id.empty()) {
    slug.feed(section.node_id);
    return out;
  }
  slug.feed(section.number);
  slug.feed("-");
  slug.feed(section.title);
  return out;
}

std::string lower_case(std::string_view text) {
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string out;
  if (ascii) {
    out.reserve(text.size());
    for (const char c : text) out += text::to_ascii_lower(c);
    return out;
  }
  // ICU takes 32-bit lengths: a (never realistic) text beyond that is mapped in parts cut
  // at code point boundaries.
  constexpr std::size_t kPart = std::size_t{1} << 28;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = std::min(text.size(), start + kPart);
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) ++end;
    icu::UnicodeString part = icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data() + start, static_cast<int32_t>(end - start)));
    part.toLower(icu::Locale::getRoot());
    part.toUTF8String(out);
    start = end;
  }
  return out;
}

}  // namespace lorvane::render
