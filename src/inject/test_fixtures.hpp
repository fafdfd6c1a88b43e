/*
 * Builds YAML trees, parser nodes and a warning collector for tests. map keeps entries in the
 * order given, so tests control key order. The node builders derive ids from the given ones, and
 * WarningLines hands out merge modes that point at its own sink.
 */
#pragma once

// Small builders for the injector's unit tests (header only, not part of the program):
// YAML trees and document trees written in code, and a sink that keeps warning lines.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "inject/merge_mode.hpp"
#include "inject/yaml_value.hpp"
#include "parser/document.hpp"

namespace lorvane::inject::testing {

inline YamlValue text(std::string value) { return YamlValue(std::move(value)); }
// The two integer builders pick the YamlValue constructor by parameter type, so callers choose
// which integer kind the tree holds.
inline YamlValue unsigned_int(std::uint64_t value) { return YamlValue(value); }
inline YamlValue negative_int(std::int64_t value) { return YamlValue(value); }

inline YamlValue seq(std::initializer_list<YamlValue> items) {
  return YamlValue(YamlSequence(items));
}

// Entries are appended in the given order with no duplicate check, so tests can build a mapping
// with a repeated key.
inline YamlValue map(std::initializer_list<std::pair<YamlValue, YamlValue>> entries) {
  YamlMapping mapping;
  for (const auto& [key, value] : entries) mapping.push_back({key, value});
  return YamlValue(std::move(mapping));
}

inline YamlValue tagged(std::string name, YamlValue inner) {
  return YamlValue(YamlTagged{std::move(name), Box<YamlValue>(std::move(inner))});
}

inline parser::Node paragraph(std::string text, std::string id = "") {
  return parser::ParagraphNode{std::move(text), std::move(id)};
}

inline parser::Node bullet_list(std::string id) {
  // One item built from "item", an empty list and the list id plus "-0", which gives item ids a
  // predictable form.
  return parser::BulletListNode{{{"item", {}, id + "-0"}}, id};
}

inline parser::Node ordered_list(std::string id) {
  return parser::OrderedListNode{{{"item", {}, id + "-0"}}, id};
}

inline parser::Node admonition(std::string level, parser::NodeList children = {},
                               std::string id = "") {
  parser::AdmonitionNode node;
  node.level = std::move(level);
  node.children = std::move(children);
  node.node_id = std::move(id);
  return node;
}

// The title and id are derived from the number, and trailing dots are stripped for the id:
// section("2.1.") gets id "sec-2.1".
inline parser::SectionNode section(std::string number, parser::NodeList children = {}) {
  parser::SectionNode node;
  node.number = number;
  node.title = "Title " + number;
  node.level = 1;
  node.children = std::move(children);
  std::string bare = number;
  while (!bare.empty() && bare.back() == '.') bare.pop_back();
  node.node_id = "sec-" + bare;
  node.source = parser::SourceLocation{1};
  return node;
}

/// Node identifiers of a node list, for compact comparisons.
inline std::vector<std::string> ids(const parser::NodeList& nodes) {
  std::vector<std::string> out;
  for (const parser::Node& node : nodes) {
    node.visit([&out](const auto& payload) {
      // Only node kinds with a node_id member add an entry, so the result can be shorter than
      // nodes.
      if constexpr (requires { payload.node_id; }) out.push_back(payload.node_id);
    });
  }
  return out;
}

/// Keeps every warning line it is given.
class WarningLines {
 public:
  // The sink's lambda captures this. That is why copying is deleted: a copy's sink would still
  // append to the original's lines.
  WarningLines() : sink_([this](std::string_view line) { lines_.emplace_back(line); }) {}
  WarningLines(const WarningLines&) = delete;
  WarningLines& operator=(const WarningLines&) = delete;

  const WarningSink& sink() const { return sink_; }
  // Both modes hold a pointer to sink_, so the WarningLines must outlive every MergeMode it
  // returns. The first field is false for lenient and true for strict.
  MergeMode lenient() const { return MergeMode{false, &sink_}; }
  MergeMode strict() const { return MergeMode{true, &sink_}; }
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  std::vector<std::string> lines_;
  WarningSink sink_;
};

}  // namespace lorvane::inject::testing
