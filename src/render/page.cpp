#include "render/page.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "render/blocks.hpp"
#include "render/fill.hpp"
#include "render/header.hpp"
#include "render/html.hpp"
#include "render/image.hpp"
#include "render/outline.hpp"
#include "render/overloaded.hpp"

namespace lorvane::render {
namespace {

std::size_t optional_size(const std::optional<std::string>& text) {
  return text ? text->size() : 0;
}

/// What a walk over the document finds: the bytes of text that it gives the renderer (those
/// of table data also on their own: a table element is several times its data), and the
/// number of blocks and list items.
struct DocumentSize {
  std::size_t text_bytes = 0;
  std::size_t table_bytes = 0;
  std::size_t nodes = 0;
};

/// Measures `document`, adding the image sources of its figures to `figure_sources`.
/// Blocks and list items nest to any depth: walked with stacks, not recursion.
DocumentSize measure_document(const parser::Document& document,
                              std::vector<std::string_view>& figure_sources) {
  DocumentSize size;
  size.text_bytes = document.title.size() + optional_size(document.subtitle) +
                    optional_size(document.description);
  for (const auto& [key, value] : document.metadata) size.text_bytes += key.size() + value.size();
  if (document.cover) {
    size.text_bytes += document.cover->title.size() + document.cover->subtitle.size() +
                       document.cover->description.size();
    for (const auto& [key, value] : document.cover->metadata)
      size.text_bytes += key.size() + value.size();
  }
  std::size_t& bytes = size.text_bytes;
  std::vector<const parser::NodeList*> stack{&document.children};
  std::vector<const std::vector<parser::ListItemNode>*> items;
  while (!stack.empty()) {
    const parser::NodeList* list = stack.back();
    stack.pop_back();
    for (const parser::Node& node : *list) {
      ++size.nodes;
      node.visit(Overloaded{
          [&](const parser::SectionNode& s) {
            bytes += s.number.size() + s.title.size() + s.node_id.size();
          },
          [&](const parser::ParagraphNode& p) { bytes += p.text.size(); },
          [&](const parser::BulletListNode& b) { items.push_back(&b.items); },
          [&](const parser::OrderedListNode& o) { items.push_back(&o.items); },
          [&](const parser::ListItemNode& li) {
            bytes += li.text.size();
            items.push_back(&li.children);
          },
          [&](const parser::CoverNode&) {},  // its data reaches the page through the document
          [&](const parser::FigureNode& f) {
            bytes += f.src.size() + optional_size(f.alt) + optional_size(f.caption) +
                     optional_size(f.width);
            figure_sources.push_back(f.src);
          },
          [&](const parser::CodeBlockNode& c) {
            bytes += c.content.size() + optional_size(c.language) + optional_size(c.caption);
          },
          [&](const parser::TableNode& t) {
            bytes += t.data_source.size() + optional_size(t.caption);
            size.table_bytes += t.data_source.size();
            if (t.columns)
              for (const std::string& column : *t.columns) bytes += column.size();
          },
          [&](const parser::AdmonitionNode& a) {
            bytes += a.level.size() + admonition_title(a).size();
          },
      });
      if (const parser::NodeList* children = node.child_blocks()) stack.push_back(children);
      while (!items.empty()) {
        const std::vector<parser::ListItemNode>* item_list = items.back();
        items.pop_back();
        for (const parser::ListItemNode& item : *item_list) {
          ++size.nodes;
          bytes += item.text.size();
          if (!item.children.empty()) items.push_back(&item.children);
        }
      }
    }
  }
  return size;
}

struct PageParts {
  std::string title;
  std::string header;
  std::string intro;
  std::string_view outline_title;
  const std::array<std::string, 6>* css = nullptr;  // see PageInputs
  bool outline_on = false;
};

// The two values written straight into the page: the blocks and the outline.
constexpr int kBlocksSlot = 0;
constexpr int kOutlineSlot = 1;

/// The layout and base fills of the page. A value whose text is given is filled in as a
/// text, the others are deferred.
void fill_page(FillRope& base, FillRope& layout, FillRope& body, const TemplateSet& templates,
               const PageParts& parts, const SlotTexts& texts) {
  body.clear();
  body.append_text(parts.intro);
  if (texts[kBlocksSlot])
    body.append_text(*texts[kBlocksSlot]);
  else
    body.append_deferred(kBlocksSlot);
  if (parts.outline_on) {
    layout.reset(templates.layout);
    layout.replace("{OUTLINE_TITLE}", parts.outline_title);
    if (texts[kOutlineSlot])
      layout.replace("{OUTLINE}", *texts[kOutlineSlot]);
    else
      layout.replace_deferred("{OUTLINE}", kOutlineSlot);
    layout.replace_with("{CONTENT}", body);
    layout.replace("{BODY}", "");
  }
  base.reset(templates.base);
  base.replace("{TITLE}", parts.title);
  base.replace("{HEADER}", parts.header);
  base.replace_with("{BODY}", parts.outline_on ? layout : body);
  base.replace("{COVER}", "");
  const std::array<std::string, 6>& css = *parts.css;
  base.replace("{CSS_RESET}", css[0]);
  base.replace("{CSS_VARIABLES}", css[1]);
  base.replace("{CSS_LAYOUT}", css[2]);
  base.replace("{CSS_BLOCKS}", css[3]);
  base.replace("{CSS_HEADER}", css[4]);
  base.replace("{CSS_COVER}", css[5]);
  for (const std::string_view placeholder :
       {"{CSS}", "{HEADER_SVG_CSS}", "{LAYOUT_CSS}", "{COVER_CSS}", "{SECTION_CSS}",
        "{PARAGRAPH_CSS}", "{LIST_CSS}", "{FIGURE_CSS}", "{CODE_BLOCK_CSS}", "{ADMONITION_CSS}",
        "{TABLE_CSS}", "{SCRIPTS}"})
    base.replace(placeholder, "");
}

}  // namespace

void read_page_inputs(const parser::Document& document, PageInputs& inputs, InputReader& reader) {
  std::vector<std::string_view> sources;
  const DocumentSize size = measure_document(document, sources);
  reader.count(size.text_bytes);
  inputs.content_bytes = 2 * size.text_bytes + 4 * size.table_bytes + 256 * size.nodes;
  const RenderSettings& settings = inputs.settings;
  inputs.css[0] = load_css(settings.css_reset, reader);
  inputs.css[1] = load_css(settings.css_variables, reader);
  inputs.css[2] = load_css(settings.css_layout, reader);
  inputs.css[3] = load_css(settings.css_blocks, reader);
  inputs.css[4] = load_css(settings.css_header, reader);
  if (!settings.css_cover.empty()) inputs.css[5] = load_css(settings.css_cover, reader);
  sources.push_back(settings.logo_path);
  for (const std::string_view src : sources) inputs.images.load(src, reader);
}

std::string render_page(const parser::Document& document, const PageInputs& inputs,
                        FillBudget& budget) {
  const RenderSettings& settings = inputs.settings;
  const TemplateSet& templates = inputs.templates;
  const bool header_on = settings.header_enabled.value_or(true) && settings.component_on("header");
  const bool outline_on =
      settings.outline_enabled.value_or(true) && settings.component_on("outline");
  const bool intro_on =
      settings.cover_enabled.value_or(true) && settings.component_on("document_intro");

  PageParts parts;
  parts.title = escape_html(document.title);
  if (intro_on) parts.intro = render_document_intro(document);
  parts.outline_on = outline_on;
  if (outline_on)
    parts.outline_title = settings.outline_title.empty() ? std::string_view("Outline")
                                                         : std::string_view(settings.outline_title);
  if (header_on)
    parts.header =
        render_page_header(document, settings, templates.header, inputs.images, &budget);
  parts.css = &inputs.css;

  // The page buffer is reserved for about what it will hold; memory reserved but never
  // written is not touched. Rendering the 50 MB generated source (bench/render_bench,
  // built-in templates, 6 interleaved runs) takes a median 0.43 s this way and 0.52 s
  // growing the buffer as it fills, with a peak of 3.02 times the source against 3.47.
  std::size_t fixed = templates.base.size() + templates.layout.size() + parts.header.size() +
                      parts.intro.size() + parts.title.size();
  for (const std::string& css : inputs.css) fixed += css.size();
  std::string page;
  page.reserve(fixed + inputs.content_bytes +
               (outline_on ? estimate_outline_size(document.children) : 0));

  // The blocks and the outline are written straight into the page where the fills put
  // them (see write_fill).
  FillRope base(&budget);
  FillRope layout(&budget);
  FillRope body(&budget);
  write_fill(
      page, base,
      [&](FillRope&, const SlotTexts& texts) {
        fill_page(base, layout, body, templates, parts, texts);
      },
      [&](int slot, std::string& out) {
        if (slot == kBlocksSlot)
          BlockRenderer(templates, settings, inputs.images, &budget)
              .append_blocks(out, document.children);
        else
          append_outline_html(out, document.children, settings.outline_max_depth);
      });
  // Copies the budget refused were held sealed, so that no fill around them could reach
  // them; now they stay as written.
  if (budget.refused()) unseal_placeholders(page);
  return page;
}

std::string render_document_html(const parser::Document& document) {
  FillBudget budget(kFillBudgetSlack);
  InputReader reader(budget);
  PageInputs inputs;
  if (std::optional<std::string> text = reader.text("SIDECAR/sidecar.yaml"))
    inputs.settings = parse_render_settings(*text);
  inputs.templates = load_template_set(inputs.settings, reader);
  read_page_inputs(document, inputs, reader);
  return render_page(document, inputs, budget);
}

}  // namespace lorvane::render
