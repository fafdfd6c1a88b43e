#pragma once

#include <array>
#include <cstddef>
#include <string>

#include "parser/document.hpp"
#include "render/fill.hpp"
#include "render/image.hpp"
#include "render/inputs.hpp"
#include "render/settings.hpp"
#include "render/templates.hpp"

// The renderer's entry: one self-contained HTML page for a document.
namespace lorvane::render {

/// The page for `document`. Reads its settings from "SIDECAR/sidecar.yaml" below the
/// process working directory (defaults when that cannot be read), loads the ten templates
/// and the CSS files, embeds local images, and never fails or prints: every input that
/// cannot be read falls back.
std::string render_document_html(const parser::Document& document);

/// Everything besides the document that a page is made of, read once at the start of a
/// render.
struct PageInputs {
  RenderSettings settings;
  TemplateSet templates;
  /// The style blocks: reset, variables, layout, blocks, header, cover.
  std::array<std::string, 6> css;
  ImageFiles images;
  /// About how large the blocks and outline of the page will be, so that the page buffer
  /// rarely has to grow (and copy itself) while they are written.
  std::size_t content_bytes = 0;
};

/// Reads the CSS files of `inputs.settings` and the image files that the figures of
/// `document` and the header logo name into `inputs`, through `reader`, and counts the
/// document's text into the budget, all in one walk over the tree. A render's budget
/// starts at kFillBudgetSlack and grows by kFillBudgetFactor times each input that is read
/// (see InputReader), each image file once as a data URI; after this it is that factor
/// times everything the page is made of, plus the slack (what it pays for: FillBudget).
void read_page_inputs(const parser::Document& document, PageInputs& inputs, InputReader& reader);

/// Assembles the page: blocks, intro, outline in the layout template, header, style
/// blocks, all filled into the base template, paying from `budget` (which is left with
/// what remains). Reads no file.
std::string render_page(const parser::Document& document, const PageInputs& inputs,
                        FillBudget& budget);

}  // namespace lorvane::render
