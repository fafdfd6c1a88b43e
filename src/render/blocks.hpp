#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "parser/document.hpp"
#include "render/fill.hpp"
#include "render/image.hpp"
#include "render/limits.hpp"
#include "render/settings.hpp"
#include "render/templates.hpp"

// Blocks of the document tree as HTML, and the section anchors that the section template
// and the outline share.
namespace lorvane::render {

/// Writes blocks of a document tree as HTML, each kind through its template and under its
/// component switch; a section or admonition writes its children as well. Figures embed
/// the data URIs that `images` holds. What the output holds beyond first copies is paid
/// from `budget` as FillBudget says (none: unbounded, the literal fill); copies it refused
/// are held sealed in the output (see `unseal_placeholders`). Never fails. The templates,
/// settings, images and budget must outlive the renderer.
class BlockRenderer {
 public:
  BlockRenderer(const TemplateSet& templates, const RenderSettings& settings,
                const ImageFiles& images, FillBudget* budget = nullptr);
  ~BlockRenderer();
  BlockRenderer(const BlockRenderer&) = delete;
  BlockRenderer& operator=(const BlockRenderer&) = delete;

  /// Appends the HTML of `nodes`, in order, with no separator.
  void append_blocks(std::string& out, const parser::NodeList& nodes);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

/// The trimmed "title" hint when it is a string that is not blank, else the `level` as
/// written. Not escaped.
std::string admonition_title(const parser::AdmonitionNode& admonition);

/// The section's id: the slug of its `node_id`, or of number, "-" and title when the
/// identifier is empty. The slug keeps ASCII letters (lower-cased), ASCII digits, "-" and
/// "_", makes "." and white space "-" and drops everything else; then runs of "-" become
/// one and "-" is trimmed at both ends. So it needs no escaping.
std::string section_anchor(const parser::SectionNode& section);


/// `text` under the Unicode default lower-case mapping (root locale, so the result does
/// not depend on the process locale).
std::string lower_case(std::string_view text);

}  // namespace lorvane::render
