#pragma once

#include <string>

#include "base/error.hpp"
#include "parser/document.hpp"

// What `parse` and `build` do with the trees they have made: write their JSON form, and
// keep them until the process ends.
namespace lorvane::cli {

/// Writes the JSON form of `document` as the whole file `path` (created or truncated),
/// streaming it rather than holding the whole text. The failure is the OS error alone.
Status write_document_json_file(const std::string& path, const parser::Document& document);

/// Takes a document that the run no longer needs and keeps it, reachable, until the
/// process ends (or the next call): each subcommand is the last thing a run does, and the
/// operating system takes the memory back at exit far faster than a walk over millions of
/// nodes frees it. New memory is dear: a 1 GiB `malloc` touched page by page costs
/// 0.35 ms per MB where that memory was freed shortly before (by any process) and 1.3 to
/// 3.9 ms per MB (mostly 2.5 to 3.5) where the system must provide it anew, and a build
/// that frees its tree takes 8,000 more page faults. On the 50 MB source, medians of nine
/// interleaved runs: freeing the tree instead makes `parse` 0.56 -> 0.62 s and `build`
/// with both JSON files 1.52 -> 1.84 s, peak 267 -> 290 MB.
void keep_until_exit(parser::Document&& document);

}  // namespace lorvane::cli
