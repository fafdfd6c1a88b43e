#pragma once

#include <string>

#include "parser/document.hpp"

// The JSON form of a tree as one string, for tests, fuzz targets and benchmarks that
// compare trees by their JSON text. The program itself streams the same text with
// `write_document_json`; this only collects its pieces.
namespace lorvane::parser {

/// The JSON form of `document`, exactly as `write_document_json` writes it.
std::string document_to_json(const Document& document);

}  // namespace lorvane::parser
