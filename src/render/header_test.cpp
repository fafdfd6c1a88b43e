/*
 * Tests the header and intro builders against a fixture document whose cover copies the document's
 * data but has its own title. The token test covers every token, trimming, letter case and plain
 * text, plus the fallbacks between cover and document. The header tests fill a bracketed template
 * so that each slot's value is visible, then fill the built-in template. The logo test writes a
 * file in a scratch working directory to check the data URI. The intro test checks escaping, line
 * breaks in the description only, and the handling of empty optional parts.
 */
#include "render/header.hpp"

#include <gtest/gtest.h>

#include "render/templates.hpp"
#include "render/test_util.hpp"
#include "render/testing/reference.hpp"

namespace lorvane::render {
namespace {

using parser::Document;
using parser::DocumentCover;

// The cover title differs from the document title so a test can tell which source a value came
// from; the cover metadata is the same map.
Document header_document() {
  Document d;
  d.title = "Doc Title";
  d.subtitle = "Sub";
  d.description = "Desc";
  d.metadata = {{"Author", "Ann"}, {"Version", "v1"}, {"Status", "draft"}, {"Language", "en"}};
  d.cover = DocumentCover{"Cover Title", "Sub", "Desc", d.metadata};
  return d;
}

TEST(ResolveHeaderText, Tokens) {
  Document d = header_document();
  // Each pair is a setting and its expected text; unrecognized settings must come back byte for
  // byte, spaces included.
  const std::pair<const char*, const char*> cases[] = {
      {"{metadata.title}", "Cover Title"},
      {"{metadata.author}", "Ann"},
      {"{metadata.status}", "draft"},
      {"{metadata.version}", "v1"},
      {"{metadata.language}", "en"},
      {"{metadata.subtitle}", "Sub"},
      {"{metadata.description}", "Desc"},
      {"  {metadata.author}\t", "Ann"},
      {"{metadata.author} (lead)", "{metadata.author} (lead)"},
      {"{Metadata.Author}", "{Metadata.Author}"},
      {"  plain  ", "  plain  "},
  };
  for (const auto& [setting, want] : cases) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(resolve_header_text(setting, d), want);
  }
  // Missing values are empty; the title falls back to the document's; the header metadata
  // is the document's when the cover has none.
  Document bare;
  bare.title = "Only";
  // An empty cover: its empty title and metadata make both the title and the lookups fall back to
  // the document.
  bare.cover = DocumentCover{};
  bare.metadata = {{"Author", "Doc Author"}};
  EXPECT_EQ(resolve_header_text("{metadata.title}", bare), "Only");
  EXPECT_EQ(resolve_header_text("{metadata.subtitle}", bare), "");
  EXPECT_EQ(resolve_header_text("{metadata.version}", bare), "");
  EXPECT_EQ(resolve_header_text("{metadata.author}", bare), "Doc Author");
  // Once the cover has metadata, that map alone serves the lookups.
  bare.cover->metadata = {{"Author", "Cover Author"}};
  EXPECT_EQ(resolve_header_text("{metadata.author}", bare), "Cover Author");
}

/// The header with the logo file of `s` read from the working directory.
std::string header_of(const Document& d, const RenderSettings& s, const std::string& tmpl) {
  return render_page_header(d, s, tmpl, testing::read_images({s.logo_path}), nullptr);
}

TEST(RenderPageHeader, Values) {
  const std::string tmpl = "[{HEADER_SVG_SRC}|{HEADER_LEFT}|{HEADER_CENTER}|{HEADER_RIGHT}]";
  Document d = header_document();
  RenderSettings s;
  // All settings empty: center is the cover's title, right the "Version", no logo.
  EXPECT_EQ(header_of(d, s, tmpl), "[||Cover Title|v1]");
  // With the cover title cleared, the center default becomes the document title.
  d.cover->title.clear();
  EXPECT_EQ(header_of(d, s, tmpl), "[||Doc Title|v1]");

  s.header_left = "{metadata.author}";
  s.header_center = "<b>";
  // Only spaces, yet not empty: this overrides the Version default and shows untrimmed, while the
  // center's "<b>" comes out escaped.
  s.header_right = "   ";
  EXPECT_EQ(header_of(d, s, tmpl), "[|Ann|&lt;b&gt;|   ]");

  // A center token without a value stays empty: no fallback to the title.
  Document plain;
  plain.title = "T";
  RenderSettings sub;
  sub.header_center = "{metadata.subtitle}";
  // Every slot and the logo are empty, so the template is not filled at all and even the brackets
  // vanish.
  EXPECT_EQ(header_of(plain, sub, tmpl), "");
  // A logo alone is enough for a header; a path with no file behind it is used as the src with
  // only HTML escaping.
  sub.logo_path = "https://example.org/logo.svg?a&b";
  EXPECT_EQ(header_of(plain, sub, tmpl),
            "[https://example.org/logo.svg?a&amp;b|||]");

  // The built-in header text.
  EXPECT_EQ(header_of(plain, {}, std::string(kBuiltinHeader)),
            "<header class=\"lrv-header\" id=\"header\">\n"
            "  <div class=\"lrv-header-inner\">\n"
            "    <img class=\"lrv-header-logo\" src=\"\" alt=\"\"/>\n"
            "    <div class=\"lrv-header-text\">\n"
            "      <div class=\"lrv-header-left\"></div>\n"
            "      <div class=\"lrv-header-center\">T</div>\n"
            "      <div class=\"lrv-header-right\"></div>\n"
            "    </div>\n"
            "  </div>\n"
            "</header>");
}

TEST(RenderPageHeader, LogoFile) {
  // A scratch working directory, so the relative logo path finds the file written here.
  testing::ScopedWorkDir dir;
  dir.write("SIDECAR/assets/logo.svg", "<svg/>");
  const std::string tmpl = "{HEADER_SVG_SRC}";
  Document d;
  RenderSettings s;
  s.logo_path = "SIDECAR/assets/logo.svg";
  // The file's bytes come back as a base64 SVG data URI.
  EXPECT_EQ(header_of(d, s, tmpl), "data:image/svg+xml;base64,PHN2Zy8+");
  s.logo_path = "missing & <gone>.svg";
  // A path whose file does not exist is used as the src text, escaped.
  EXPECT_EQ(header_of(d, s, tmpl), "missing &amp; &lt;gone&gt;.svg");
}

TEST(RenderDocumentIntro, Parts) {
  Document d;
  d.title = "A <T>";
  // A title alone gives only the heading, with no other elements.
  EXPECT_EQ(render_document_intro(d),
            "<section class=\"lrv-doc-intro\"><h1>A &lt;T&gt;</h1></section>");
  d.subtitle = "line\nnext";
  d.description = "first\nsecond & more";
  d.metadata = {{"Version", "v1"}, {"Author", "Ann"}, {"_comments", "c1\nc2"}};
  // The cover's title differs to show that the intro never reads the cover.
  d.cover = DocumentCover{"Cover", "", "", {}};
  EXPECT_EQ(render_document_intro(d),
            "<section class=\"lrv-doc-intro\"><h1>A &lt;T&gt;</h1>"
            "<p class=\"cover-subtitle\" style=\"color:#5a6676;\">line\nnext</p>"
            "<p class=\"lrv-paragraph\">first<br/>\nsecond &amp; more</p>"
            "<ul class=\"lrv-doc-meta\"><li><strong>Author</strong>: Ann</li>"
            "<li><strong>Version</strong>: v1</li><li><strong>_comments</strong>: c1\nc2</li></ul>"
            "</section>");
  // A present but empty subtitle and description still give their paragraphs; empty metadata gives
  // no list.
  d.subtitle = "";
  d.description = "";
  d.metadata.clear();
  EXPECT_EQ(
      render_document_intro(d),
      "<section class=\"lrv-doc-intro\"><h1>A &lt;T&gt;</h1>"
      "<p class=\"cover-subtitle\" style=\"color:#5a6676;\"></p><p class=\"lrv-paragraph\"></p>"
      "</section>");
}

}  // namespace
}  // namespace lorvane::render
