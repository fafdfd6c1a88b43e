#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// What the `render:` block of the SIDECAR file tells the renderer. Read with a small line
// reader of its own (not a YAML parser): it understands the two-spaces-per-level layout of
// one key, a colon and a value per line, skips everything else, and never fails.
namespace lorvane::render {

/// The default path of each template: what a path setting holds until the `render:` block
/// sets it, and the file a template is looked up in when its configured path cannot be read.
inline constexpr const char* kDefaultTemplateBase = "SIDECAR/templates/base.html";
inline constexpr const char* kDefaultTemplateLayout = "SIDECAR/templates/layout.html";
inline constexpr const char* kDefaultTemplateHeader = "SIDECAR/templates/header.html";
inline constexpr const char* kDefaultTemplateSection = "SIDECAR/templates/section.html";
inline constexpr const char* kDefaultTemplateParagraph = "SIDECAR/templates/paragraph.html";
inline constexpr const char* kDefaultTemplateList = "SIDECAR/templates/list.html";
inline constexpr const char* kDefaultTemplateFigure = "SIDECAR/templates/figure.html";
inline constexpr const char* kDefaultTemplateCodeBlock = "SIDECAR/templates/code_block.html";
/// The code_block template has a second default path, tried after the first.
inline constexpr const char* kDefaultTemplateCodeBlockHyphen = "SIDECAR/templates/code-block.html";
inline constexpr const char* kDefaultTemplateAdmonition = "SIDECAR/templates/admonition.html";
inline constexpr const char* kDefaultTemplateTable = "SIDECAR/templates/table.html";

struct RenderSettings {
  std::string logo_path;
  std::string header_left;
  std::string header_center;
  std::string header_right;
  std::string outline_title;
  std::string template_base = kDefaultTemplateBase;
  std::string template_layout = kDefaultTemplateLayout;
  std::string template_header = kDefaultTemplateHeader;
  std::string template_section = kDefaultTemplateSection;
  std::string template_paragraph = kDefaultTemplateParagraph;
  std::string template_list = kDefaultTemplateList;
  std::string template_figure = kDefaultTemplateFigure;
  std::string template_code_block = kDefaultTemplateCodeBlock;
  std::string template_admonition = kDefaultTemplateAdmonition;
  std::string template_table = kDefaultTemplateTable;
  std::string css_reset = "SIDECAR/css/reset.css";
  std::string css_variables = "SIDECAR/css/variables.css";
  std::string css_layout = "SIDECAR/css/layout.css";
  std::string css_blocks = "SIDECAR/css/blocks.css";
  std::string css_header = "SIDECAR/css/header.css";
  std::string css_cover;
  /// Component name to on/off; a name that is not held counts as on.
  std::map<std::string, bool, std::less<>> component_flags;
  std::optional<std::uint8_t> outline_max_depth;
  /// Unset counts as on.
  std::optional<bool> header_enabled;
  std::optional<bool> cover_enabled;
  std::optional<bool> outline_enabled;

  /// Whether the component `name` is on: no entry, or an entry that is true.
  bool component_on(std::string_view name) const {
    const auto it = component_flags.find(name);
    return it == component_flags.end() || it->second;
  }

  friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

/// The settings of the `render:` block(s) of a whole SIDECAR text; the defaults above for
/// an empty text or one without a "render:" line. Never fails.
RenderSettings parse_render_settings(std::string_view sidecar_text);

/// "true"/"yes"/"on" and "false"/"no"/"off" (trimmed, ASCII case ignored); unset otherwise.
std::optional<bool> parse_bool_setting(std::string_view value);

}  // namespace lorvane::render
