/*
 * Finds the text of each page template and CSS file through an InputReader. A template comes from
 * the first readable of its configured path and its fixed default path (two defaults for
 * code_block), else from its built-in text, so loading never fails. load_template_set does this
 * once for each of the ten templates. load_css wraps a readable file in a style element and gives
 * empty text otherwise.
 */
#include "render/templates.hpp"

#include <algorithm>
#include <initializer_list>
#include <optional>

namespace lorvane::render {

namespace {

/// The first of `paths` that `reader` can read as text. A path that stands twice is read once:
/// a path setting that the `render:` block does not set holds its default path.
std::optional<std::string> first_readable(std::initializer_list<std::string_view> paths,
                                          InputReader& reader) {
  for (auto it = paths.begin(); it != paths.end(); ++it) {
    // Skips an entry equal to an earlier one. With the configured path equal to the default, {p,
    // p} reads p once, and a read that failed is not repeated.
    if (std::find(paths.begin(), it, *it) != it) continue;
    if (auto text = reader.text(std::string(*it))) return text;
  }
  return std::nullopt;
}

}  // namespace

std::string load_template(const std::string& configured_path, const std::string& default_path,
                          std::string_view builtin, InputReader& reader) {
  if (auto text = first_readable({configured_path, default_path}, reader)) return std::move(*text);
  return std::string(builtin);
}

std::string load_code_block_template(const std::string& configured_path, InputReader& reader) {
  if (auto text = first_readable(
          {configured_path, kDefaultTemplateCodeBlock, kDefaultTemplateCodeBlockHyphen}, reader))
    return std::move(*text);
  return std::string(kBuiltinCodeBlock);
}

TemplateSet load_template_set(const RenderSettings& s, InputReader& reader) {
  TemplateSet set;
  set.base = load_template(s.template_base, kDefaultTemplateBase, kBuiltinBase, reader);
  set.layout = load_template(s.template_layout, kDefaultTemplateLayout, kBuiltinLayout, reader);
  set.header = load_template(s.template_header, kDefaultTemplateHeader, kBuiltinHeader, reader);
  set.section = load_template(s.template_section, kDefaultTemplateSection, kBuiltinSection, reader);
  set.paragraph =
      load_template(s.template_paragraph, kDefaultTemplateParagraph, kBuiltinParagraph, reader);
  set.list = load_template(s.template_list, kDefaultTemplateList, kBuiltinList, reader);
  set.figure = load_template(s.template_figure, kDefaultTemplateFigure, kBuiltinFigure, reader);
  set.code_block = load_code_block_template(s.template_code_block, reader);
  set.admonition =
      load_template(s.template_admonition, kDefaultTemplateAdmonition, kBuiltinAdmonition, reader);
  set.table = load_template(s.template_table, kDefaultTemplateTable, kBuiltinTable, reader);
  return set;
}

std::string load_css(const std::string& path, InputReader& reader) {
  std::optional<std::string> text = reader.text(path);
  // An unreadable file gives empty text, while a readable empty file still gets the style tags
  // around a blank line.
  if (!text) return {};
  std::string block;
  // 17 is the length of the two wrappers: 8 for "<style>" with its line feed and 9 for the line
  // feed and "</style>".
  block.reserve(text->size() + 17);
  block += "<style>\n";
  block += *text;
  block += "\n</style>";
  return block;
}

}  // namespace lorvane::render
