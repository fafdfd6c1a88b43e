#pragma once

#include <cstddef>

// The renderer's bounds on hostile input, in one place. Ordinary pages stay far below all
// of them; what does not fit one stays as written (a placeholder, an image path, a row
// without padding), and everything else is made as usual. Files are read up to
// fs::kMaxFileBytes (base/file_system.hpp).
namespace lorvane::render {

/// The fill budget of a render is this many times everything the page is made of (the
/// document's text and every input as read), plus the slack below. Filling follows the
/// pair order literally, so templates and texts can place a value many times and nested
/// fills multiply that; sixteen times the inputs leaves room for every ordinary use of
/// repeated placeholders.
inline constexpr std::size_t kFillBudgetFactor = 16;
/// ... plus this much, so that a small page may still place its values many times.
inline constexpr std::size_t kFillBudgetSlack = std::size_t{64} << 20;

/// How deep sections and admonitions may nest with their templates filled. Filling one
/// level writes its children from inside the fill of the level around it, so the call
/// stack grows with the nesting; the bound keeps it shallow on any tree. The trees the
/// program builds stay far below it (flat sections, admonitions chained at most 32 deep),
/// so only a tree built otherwise meets it: a section or admonition at this depth is filled
/// with its "{CONTENT}" left as written.
inline constexpr int kMaxNesting = 64;

}  // namespace lorvane::render
