#include "render/templates.hpp"

#include <optional>

namespace lorvane::render {

std::string load_template(const std::string& configured_path, const std::string& default_path,
                          std::string_view builtin, InputReader& reader) {
  if (auto text = reader.text(configured_path)) return std::move(*text);
  if (auto text = reader.text(default_path)) return std::move(*text);
  return std::string(builtin);
}

std::string load_code_block_template(const std::string& configured_path, InputReader& reader) {
  for (const std::string& path : {configured_path, std::string("SIDECAR/templates/code_block.html"),
                                  std::string("SIDECAR/templates/code-block.html")}) {
    if (auto text = reader.text(path)) return std::move(*text);
  }
  return std::string(kBuiltinCodeBlock);
}

TemplateSet load_template_set(const RenderSettings& s, InputReader& reader) {
  TemplateSet set;
  set.base = load_template(s.template_base, "SIDECAR/templates/base.html", kBuiltinBase, reader);
  set.layout = load_template(s.template_layout, "SIDECAR/templates/layout.html", kBuiltinLayout, reader);
  set.header = load_template(s.template_header, "SIDECAR/templates/header.html", kBuiltinHeader, reader);
  set.section =
      load_template(s.template_section, "SIDECAR/templates/section.html", kBuiltinSection, reader);
  set.paragraph =
      load_template(s.template_paragraph, "SIDECAR/templates/paragraph.html", kBuiltinParagraph, reader);
  set.list = load_template(s.template_list, "SIDECAR/templates/list.html", kBuiltinList, reader);
  set.figure = load_template(s.template_figure, "SIDECAR/templates/figure.html", kBuiltinFigure, reader);
  set.code_block = load_code_block_template(s.template_code_block, reader);
  set.admonition = load_template(s.template_admonition, "SIDECAR/templates/admonition.html",
                                 kBuiltinAdmonition, reader);
  set.table = load_template(s.template_table, "SIDECAR/templates/table.html", kBuiltinTable, reader);
  return set;
}

std::string load_css(const std::string& path, InputReader& reader) {
  std::optional<std::string> text = reader.text(path);
  if (!text) return {};
  std::string block;
  block.reserve(text->size() + 17);
  block += "<style>\n";
  block += *text;
  block += "\n</style>";
  return block;
}

}  // namespace lorvane::render
