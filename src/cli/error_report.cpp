/*
 * Builds the text that a failed run prints. format_error_report lays out the message and its
 * causes, and uses append_indented so that the later lines of a multi-line cause line up under
 * that cause's first line. with_path joins a message with a path made printable as UTF-8.
 */
#include "cli/error_report.hpp"

#include <string_view>

#include "base/text.hpp"

namespace lorvane::cli {
namespace {

// Appends `text`, starting every line after its first with `indent`.
void append_indented(std::string& out, std::string_view text, std::string_view indent) {
  // For "a\nb" with indent "  ", this appends "a\n", then "  ", then "b". A text that ends in a
  // line feed is followed by the indent alone.
  std::size_t start = 0;
  for (;;) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string_view::npos) {
      out.append(text.substr(start));
      return;
    }
    out.append(text.substr(start, newline + 1 - start));
    out.append(indent);
    start = newline + 1;
  }
}

}  // namespace

std::string format_error_report(const Error& error) {
  constexpr std::string_view kSingleIndent = "    ";
  // Seven columns: the five-column number plus ": ".
  constexpr std::string_view kNumberedIndent = "       ";  // under the text after "    0: "
  constexpr std::size_t kNumberWidth = 5;

  const std::vector<std::string>& causes = error.causes();
  // The reservation is only an estimate: 32 bytes of slack for the fixed headings, and 16 per
  // cause for its number and indents. A low guess just means the string grows again.
  std::size_t size = error.message().size() + 32;
  for (const std::string& cause : causes) size += cause.size() + 16;
  std::string out;
  out.reserve(size);

  out += "Error: ";
  out += error.message();
  if (!causes.empty()) {
    out += "\n\nCaused by:";
    // A single cause gets a plain four-space indent and no number.
    const bool numbered = causes.size() > 1;
    for (std::size_t i = 0; i < causes.size(); ++i) {
      out += '\n';
      if (numbered) {
        const std::string number = std::to_string(i);
        // For cause 3 this writes "    3: ". A number of five or more digits gets no padding.
        if (number.size() < kNumberWidth) out.append(kNumberWidth - number.size(), ' ');
        out += number;
        out += ": ";
        append_indented(out, causes[i], kNumberedIndent);
      } else {
        out += kSingleIndent;
        append_indented(out, causes[i], kSingleIndent);
      }
    }
  }
  out += '\n';
  return out;
}

std::string with_path(std::string_view message, const std::string& path) {
  const std::string shown = text::lossy_utf8(path);
  std::string out;
  out.reserve(message.size() + shown.size());
  out.append(message);
  out.append(shown);
  return out;
}

}  // namespace lorvane::cli
