/*
 * Parses a whole source by running stages in a fixed order: line rules, pattern compilation, front
 * matter, then sections from the front matter's body start. Any failing stage returns its error at
 * once. On success the front matter fields are copied into the cover and then moved into the
 * document.
 */
#include "parser/text_parser.hpp"

#include <utility>

#include "parser/front_matter.hpp"
#include "parser/sections.hpp"
#include "parser/text_lines.hpp"

namespace lorvane::parser {

Result<Document> parse_text_document(std::string_view source) {
  const SourceLines lines(source);
  // Line rules run over the whole source before any structure is read.
  if (Status status = check_line_rules(lines); !status) return std::move(status).error();

  Result<Patterns> patterns = Patterns::compile();
  if (!patterns) return std::move(patterns).error();

  Result<FrontMatter> front = parse_front_matter(lines, *patterns);
  if (!front) return std::move(front).error();

  Result<NodeList> sections = parse_sections(lines, front->body_start, patterns->heading,
                                             patterns->bullet, patterns->ordered_item);
  if (!sections) return std::move(sections).error();

  Document document;
  // Built first, from copies, because the lines below move those same fields away. An absent
  // subtitle or description becomes an empty string in the cover but stays empty-optional in the
  // document.
  document.cover = DocumentCover{front->title, front->subtitle.value_or(std::string()),
                                 front->description.value_or(std::string()), front->metadata};
  document.title = std::move(front->title);
  document.subtitle = std::move(front->subtitle);
  document.description = std::move(front->description);
  document.metadata = std::move(front->metadata);
  document.children = std::move(sections).value();
  return document;
}

}  // namespace lorvane::parser
