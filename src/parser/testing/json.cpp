/*
 * Appends each piece `write_document_json` streams, in order, to one string, giving exactly its
 * text.
 */
#include "parser/testing/json.hpp"

#include <string_view>

#include "parser/json.hpp"

namespace lorvane::parser {

std::string document_to_json(const Document& document) {
  std::string out;
  write_document_json(document, [&out](std::string_view piece) { out.append(piece); });
  return out;
}

}  // namespace lorvane::parser
