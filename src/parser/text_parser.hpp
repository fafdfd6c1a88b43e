#pragma once

#include <string_view>

#include "base/error.hpp"
#include "parser/document.hpp"

namespace lorvane::parser {

/// Parses a whole TEXT source into its BASE `Document`, or returns the first rule it
/// breaks as a single-message error (no cause). Pure: no I/O, no state between calls.
/// REQUIRES: `source` is valid UTF-8 (`text::is_valid_utf8`), as `fs::read_text_file`
/// returns it: the source is checked once, where it is read, and every step here decodes
/// UTF-8 assuming it is well formed.
Result<Document> parse_text_document(std::string_view source);

}  // namespace lorvane::parser
