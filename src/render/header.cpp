/*
 * Builds the two page parts taken from a document's cover data: the page header, filled into a
 * template the caller passes in, and the intro section. Every header setting goes through
 * resolve_header_text, which turns the seven metadata tokens into values. Those values come from
 * the cover when it has them and from the document otherwise. render_page_header resolves the
 * left, center and right texts and escapes them. It then fills the template through a FillRope,
 * which takes the optional budget, together with the logo source from image_src_html.
 */
#include "render/header.hpp"

#include "base/text.hpp"
#include "render/html.hpp"

namespace lorvane::render {
namespace {

/// The map the header takes "Author", "Status", "Version" and "Language" from.
const parser::TextMap& header_metadata(const parser::Document& document) {
  // A non-empty cover map is used whole, so a key absent from it is never looked up in the
  // document's map: a cover holding only Author gives an empty Version even when the document has
  // one.
  if (document.cover && !document.cover->metadata.empty()) return document.cover->metadata;
  return document.metadata;
}

// An absent key yields the empty string, so a slot with no value shows nothing rather than the
// token.
std::string metadata_value(const parser::TextMap& metadata, const char* key) {
  const auto it = metadata.find(key);
  return it == metadata.end() ? std::string() : it->second;
}

// A non-empty cover title wins; an empty one falls back to the document's title.
const std::string& cover_or_document_title(const parser::Document& document) {
  if (document.cover && !document.cover->title.empty()) return document.cover->title;
  return document.title;
}

}  // namespace

std::string resolve_header_text(const std::string& setting, const parser::Document& document) {
  // Only the trimmed text is compared, so "  {metadata.author}\t" matches, while added text or
  // other letter case falls through to the last line.
  const std::string_view token = text::trim(setting);
  const parser::TextMap& metadata = header_metadata(document);
  if (token == "{metadata.title}") return cover_or_document_title(document);
  if (token == "{metadata.author}") return metadata_value(metadata, "Author");
  if (token == "{metadata.status}") return metadata_value(metadata, "Status");
  if (token == "{metadata.version}") return metadata_value(metadata, "Version");
  if (token == "{metadata.language}") return metadata_value(metadata, "Language");
  // Subtitle and description are read from the document itself, never from the cover.
  if (token == "{metadata.subtitle}") return document.subtitle.value_or(std::string());
  if (token == "{metadata.description}") return document.description.value_or(std::string());
  // The setting is returned as given, not the trimmed view, so surrounding spaces survive.
  return setting;
}

std::string render_page_header(const parser::Document& document, const RenderSettings& settings,
                               const std::string& header_template, const ImageFiles& images,
                               FillBudget* budget) {
  // An empty left setting leaves its slot empty, while empty center and right settings get
  // defaults instead.
  const std::string left = settings.header_left.empty()
                               ? std::string()
                               : resolve_header_text(settings.header_left, document);
  // Only an empty setting falls back to the title; a token that resolves to empty stays empty.
  const std::string center = settings.header_center.empty()
                                 ? cover_or_document_title(document)
                                 : resolve_header_text(settings.header_center, document);
  std::string right;
  if (!settings.header_right.empty()) {
    right = resolve_header_text(settings.header_right, document);
  } else {
    right = metadata_value(header_metadata(document), "Version");
  }
  const std::string& logo = settings.logo_path;
  // With nothing to show, no header is built and image_src_html and the rope are never called.
  if (left.empty() && center.empty() && right.empty() && logo.empty()) return {};

  // Declared before logo_src and kept until the fill is done, as the view returned beside it may
  // refer to it.
  std::string logo_storage;
  const std::string_view logo_src = image_src_html(logo, images, budget, logo_storage);
  const std::string left_html = escape_html(left);
  const std::string center_html = escape_html(center);
  const std::string right_html = escape_html(right);
  FillRope rope(budget);
  rope.reset(header_template);
  rope.replace("{HEADER_SVG_SRC}", logo_src);
  rope.replace("{HEADER_LEFT}", left_html);
  rope.replace("{HEADER_CENTER}", center_html);
  rope.replace("{HEADER_RIGHT}", right_html);
  return rope.text();
}

std::string render_document_intro(const parser::Document& document) {
  std::string out = "<section class=\"lrv-doc-intro\"><h1>";
  append_escaped_html(out, document.title);
  out += "</h1>";
  // A present but empty subtitle still gives an empty paragraph, and its line feeds are kept as
  // they are, unlike the description's.
  if (document.subtitle) {
    out += "<p class=\"cover-subtitle\" style=\"color:#5a6676;\">";
    append_escaped_html(out, *document.subtitle);
    out += "</p>";
  }
  if (document.description) {
    out += "<p class=\"lrv-paragraph\">";
    // Splitting after escaping works because no escape adds or removes a line feed: "a\nb" becomes
    // "a<br/>\nb".
    const std::string description = escape_html(*document.description);
    std::size_t start = 0;
    for (std::size_t nl = description.find('\n'); nl != std::string::npos;
         nl = description.find('\n', start)) {
      out.append(description, start, nl - start);
      out += "<br/>\n";
      start = nl + 1;
    }
    // The text after the last line feed, or the whole text when there is none.
    out.append(description, start);
    out += "</p>";
  }
  // The document's own metadata is listed, not the cover's, in the map's iteration order, with
  // values escaped but not line-broken.
  if (!document.metadata.empty()) {
    out += "<ul class=\"lrv-doc-meta\">";
    for (const auto& [key, value] : document.metadata) {
      out += "<li><strong>";
      append_escaped_html(out, key);
      out += "</strong>: ";
      append_escaped_html(out, value);
      out += "</li>";
    }
    out += "</ul>";
  }
  out += "</section>";
  return out;
}

}  // namespace lorvane::render
