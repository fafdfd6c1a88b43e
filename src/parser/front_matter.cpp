#include "parser/front_matter.hpp"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "base/text.hpp"

namespace lorvane::parser {
namespace {

// The canonical form of a metadata key, found by its ASCII lower case; empty for a key
// outside the five.
std::string_view canonical_key(std::string_view key) {
  struct Known {
    std::string_view lower;
    std::string_view canonical;
  };
  static constexpr std::array<Known, 5> kKnown = {{{"author", "Author"},
                                                   {"version", "Version"},
                                                   {"language", "Language"},
                                                   {"status", "Status"},
                                                   {"comments", "Comments"}}};
  for (const Known& known : kKnown)
    if (text::equals_ignoring_ascii_case(key, known.lower)) return known.canonical;
  return {};
}

Error cover_error(std::string_view message) {
  return Error("Cover validation error: " + std::string(message));
}

/// `before`, the key and `after` joined: a message that names a metadata key.
std::string key_message(std::string_view before, std::string_view key, std::string_view after) {
  std::string message(before);
  message += key;
  message += after;
  return message;
}

std::size_t skip_blank(const SourceLines& lines, std::size_t i, std::size_t end) {
  while (i < end && lines.is_blank(i)) ++i;
  return i;
}

// Reads the title paragraph, the first of the front matter's lines below `end`, into
// `front` and returns the line after it. Its messages always name line 1, wherever the
// title stands.
Result<std::size_t> read_title(const SourceLines& lines, std::size_t end, FrontMatter& front) {
  const LineRun title = collect_paragraph_lines(lines, end, skip_blank(lines, 0, end));
  if (title.empty()) return line_error(1, "Missing Title Paragraph (line 1 must be Title).");
  for (std::size_t i = title.start; i < title.next; ++i)
    if (starts_with_space(lines[i]))
      return line_error(1, "Title Paragraph lines must not start with whitespace.");
  if (title.count() > 2)
    return line_error(1,
                      "Title Paragraph may contain maximum 2 lines (title + optional subtitle).");
  front.title = std::string(lines[title.start]);
  if (title.count() == 2) front.subtitle = std::string(lines[title.start + 1]);
  return title.next;
}

// Reads the description, an unindented paragraph at or after line `i`, into `front` when
// there is one, and returns the line after it (else the first non-blank line). Only a
// blank line or `end` ends it, so its later lines may be indented.
std::size_t read_description(const SourceLines& lines, std::size_t i, std::size_t end,
                             FrontMatter& front) {
  i = skip_blank(lines, i, end);
  if (i == end || starts_with_space(lines[i])) return i;
  const LineRun description = collect_paragraph_lines(lines, end, i);
  front.description = std::string(lines.joined(description.start, description.next));
  return description.next;
}

// Reads the cover lines from `i` to `end`: metadata into `front` where the text after the
// leading spaces is "Key: value", and a comment into `comments` otherwise. Fails at the
// first line that breaks a rule.
Status read_cover_lines(const SourceLines& lines, std::size_t i, std::size_t end,
                        const Patterns& patterns, FrontMatter& front,
                        std::vector<std::string_view>& comments) {
  std::array<std::string_view, 2> groups;
  for (; i < end; ++i) {
    if (lines.is_blank(i)) continue;
    const std::string_view line = lines[i];
    const std::size_t line_number = i + 1;
    if (!starts_with_space(line))
      return line_error(line_number,
                        "Cover Meta / Comment lines must start with at least one leading space.");
    // A non-blank line has something besides spaces.
    const std::size_t text_start = line.find_first_not_of(' ');
    const std::string_view rest =
        text_start == std::string_view::npos ? std::string_view() : line.substr(text_start);
    if (!patterns.cover_meta.match(rest, groups)) {
      comments.push_back(rest);
      continue;
    }
    const std::string_view key = text::trim(groups[0]);
    const std::string_view value = text::trim(groups[1]);
    if (value.empty())
      return line_error(line_number,
                        key_message("Metadata '", key, "' must have a non-empty value."));
    const std::string_view canonical = canonical_key(key);
    if (canonical.empty())
      return line_error(line_number,
                        key_message("Unknown metadata key '", key, "' is forbidden in v1."));
    if (!front.metadata.try_emplace(std::string(canonical), value).second)
      return line_error(line_number,
                        key_message("Duplicate metadata key '", canonical, "' is forbidden."));
  }
  return {};
}

// The checks on the cover as a whole. Stored values are trimmed and never empty, so only
// absence counts.
Status check_cover(const TextMap& metadata, const Patterns& patterns) {
  const auto version = metadata.find("Version");
  if (!metadata.contains("Author"))
    return cover_error("missing mandatory metadata field 'Author'.");
  if (version == metadata.end())
    return cover_error("missing mandatory metadata field 'Version'.");
  if (!patterns.version.matches(version->second))
    return cover_error("'Version' must match vYYYY.MM.DD or vYYYY.MM.DD-XXX.");
  const auto language = metadata.find("Language");
  if (language != metadata.end() && !patterns.language.matches(language->second))
    return cover_error("'Language' should be a short lowercase code like 'en' or 'hu'.");
  return {};
}

// The comment lines joined by line feeds.
std::string join_comments(const std::vector<std::string_view>& comments) {
  std::size_t size = comments.size() - 1;
  for (std::string_view comment : comments) size += comment.size();
  std::string joined;
  joined.reserve(size);
  for (std::size_t c = 0; c < comments.size(); ++c) {
    if (c > 0) joined += '\n';
    joined += comments[c];
  }
  return joined;
}

}  // namespace

FrontMatterBounds find_front_matter_end(const SourceLines& lines, const Pattern& heading_pattern) {
  // With a body start of 0 the heading test's own clause for the body start only ever
  // admits line 0, which the front matter rule admits too.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (is_heading_line(lines, i, 0, heading_pattern)) return {i, i};
  return {lines.size(), 0};
}

Result<FrontMatter> parse_front_matter(const SourceLines& lines, const Patterns& patterns) {
  const FrontMatterBounds bounds = find_front_matter_end(lines, patterns.heading);
  FrontMatter front;
  front.body_start = bounds.body_start;
  Result<std::size_t> after_title = read_title(lines, bounds.end, front);
  if (!after_title) return std::move(after_title).error();
  const std::size_t cover_start = read_description(lines, *after_title, bounds.end, front);
  std::vector<std::string_view> comments;
  if (Status cover = read_cover_lines(lines, cover_start, bounds.end, patterns, front, comments);
      !cover)
    return std::move(cover).error();
  if (Status checked = check_cover(front.metadata, patterns); !checked)
    return std::move(checked).error();
  if (!comments.empty()) front.metadata.emplace("_comments", join_comments(comments));
  return front;
}

}  // namespace lorvane::parser
