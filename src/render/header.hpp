#pragma once

#include <string>

#include "parser/document.hpp"
#include "render/fill.hpp"
#include "render/image.hpp"
#include "render/settings.hpp"

// The two page parts built from the document's cover data: the page header and the
// document intro.
namespace lorvane::render {

/// The text a header setting shows: one of the seven "{metadata.*}" tokens (after
/// trimming) gives its value from the document (empty when absent); anything else is
/// shown unchanged, untrimmed.
std::string resolve_header_text(const std::string& setting, const parser::Document& document);

/// The header template filled with the logo, left, center and right values; the empty
/// text when all four are empty. The logo's data URI (from `images`) and the copies of the
/// fill are paid from `budget` (if any).
std::string render_page_header(const parser::Document& document, const RenderSettings& settings,
                               const std::string& header_template, const ImageFiles& images,
                               FillBudget* budget);

/// "<section class="lrv-doc-intro">" with the title, the subtitle, the description and the
/// metadata of the document, and "</section>".
std::string render_document_intro(const parser::Document& document);

}  // namespace lorvane::render
