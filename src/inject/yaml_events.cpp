#include "inject/yaml_events.hpp"

#include <yaml.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

#include "base/text.hpp"
#include "inject/yaml_keys.hpp"

namespace lorvane::inject {
namespace {

constexpr std::string_view kStandardPrefix = "tag:yaml.org,2002:";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kTooManyDirectives =
    "more than 32 %TAG directives in one document are not supported";
static_assert(kYamlTagDirectiveLimit == 32, "the message names the limit");

YamlMark mark_of(const yaml_mark_t& mark) { return YamlMark{mark.line, mark.column}; }

bool is_start(const yaml_mark_t& mark) { return mark.line == 0 && mark.column == 0; }

// libyaml's problem and context with their positions. Its input checks (invalid UTF-8,
// control characters) leave the marks at zero and give a byte offset instead, counted in
// what libyaml was given: `skipped` is the length of what was taken off the text's start
// before, so that the offset is the one in the file as written.
std::string libyaml_error_text(const yaml_parser_t& parser, std::size_t skipped) {
  std::string text;
  if (parser.problem != nullptr) {
    text = parser.problem;
  } else {
    text = parser.error == YAML_MEMORY_ERROR ? "out of memory" : "unknown libyaml error";
  }
  if (!is_start(parser.problem_mark)) {
    text = with_mark(std::move(text), mark_of(parser.problem_mark));
  } else if (parser.problem_offset + skipped != 0) {
    text += " at position ";
    text += std::to_string(parser.problem_offset + skipped);
  }
  if (parser.context != nullptr) {
    text += ", ";
    text += parser.context;
    const bool same = parser.context_mark.line == parser.problem_mark.line &&
                      parser.context_mark.column == parser.problem_mark.column;
    if (!same) text = with_mark(std::move(text), mark_of(parser.context_mark));
  }
  return text;
}

YamlTagKind classify_tag(std::string_view tag) {
  if (tag.substr(0, kStandardPrefix.size()) == kStandardPrefix) {
    const std::string_view name = tag.substr(kStandardPrefix.size());
    if (name == "bool") return YamlTagKind::kBool;
    if (name == "int") return YamlTagKind::kInt;
    if (name == "float") return YamlTagKind::kFloat;
    if (name == "null") return YamlTagKind::kNull;
    return YamlTagKind::kOther;
  }
  if (!tag.empty() && tag[0] == '!') return YamlTagKind::kLocal;
  return YamlTagKind::kOther;
}

bool is_anchor_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         c == '-';
}

// At least as many as the anchors that `text` can define, in all but texts that fail
// where such an anchor stands: an anchor is "&" followed by its name, and never comes
// right after a name's character (there the "&" belongs to a scalar or a tag).
std::size_t anchors_bound(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
    if (at + 1 < text.size() && is_anchor_char(text[at + 1]) &&
        (at == 0 || !is_anchor_char(text[at - 1]))) {
      ++count;
    }
  }
  return count;
}

// Frees a libyaml event on every path out of a scope.
struct EventGuard {
  yaml_event_t* event;
  ~EventGuard() { yaml_event_delete(event); }
};

}  // namespace

std::string with_mark(std::string message, YamlMark mark) {
  if (mark.line != 0 || mark.column != 0) {
    message += " at line ";
    message += std::to_string(mark.line + 1);
    message += " column ";
    message += std::to_string(mark.column + 1);
  }
  return message;
}

struct YamlEventReader::Parser {
  yaml_parser_t parser;
  std::string_view rest;  // the text not yet handed to libyaml
  std::size_t skipped = 0;  // the byte order mark taken off the text's start
  bool too_many_directives = false;
};

// Hands libyaml the text in the same pieces as its own string input does, so that its
// errors come where they would come anyway. Before each piece it looks at the %TAG
// directives of the current document: once there are more than the limit (beside
// libyaml's two defaults), reading stops, before libyaml's quadratic work on them adds up.
int YamlEventReader::read_input(void* data, unsigned char* buffer, std::size_t size,
                                std::size_t* size_read) {
  auto& input = *static_cast<Parser*>(data);
  const auto& directives = input.parser.tag_directives;
  if (static_cast<std::size_t>(directives.top - directives.start) > kYamlTagDirectiveLimit + 2) {
    input.too_many_directives = true;
    return 0;
  }
  const std::size_t n = std::min(size, input.rest.size());
  if (n != 0) std::memcpy(buffer, input.rest.data(), n);
  input.rest.remove_prefix(n);
  *size_read = n;
  return 1;
}

YamlEventReader::YamlEventReader(std::string_view text)
    : parser_(std::make_unique<Parser>()), text_size_(text.size()), anchors_bound_(anchors_bound(text)) {
  yaml_parser_initialize(&parser_->parser);
  // A stream may begin with a byte order mark. libyaml is told the encoding, so it would
  // keep the mark and count it as a column of the first line (and then end the root
  // mapping at the next key of column 0). Skipping it here keeps every line and column as
  // in the same text without it; byte offsets get its length back (`libyaml_error_text`).
  // A mark anywhere else is libyaml's to judge.
  if (text.starts_with(kByteOrderMark)) {
    text.remove_prefix(kByteOrderMark.size());
    parser_->skipped = kByteOrderMark.size();
  }
  parser_->rest = text;
  yaml_parser_set_input(&parser_->parser, &YamlEventReader::read_input, parser_.get());
  yaml_parser_set_encoding(&parser_->parser, YAML_UTF8_ENCODING);
}

YamlEventReader::~YamlEventReader() { yaml_parser_delete(&parser_->parser); }

namespace {

// What collecting does after one event.
enum class Next : std::uint8_t {
  kRead,         // read the next event
  kStop,         // the document's events end here (its end, an error, the counting limit)
  kStreamEnded,  // the stream ended: no further document can follow
};

// Collects the events of one document, one libyaml event at a time, with the anchors
// defined so far, the collections still open and the budgets that bound the work.
class DocumentCollector {
 public:
  DocumentCollector(std::size_t text_size, std::size_t anchors_bound)
      : anchors_bound_(anchors_bound),
        tag_budget_(kYamlTagBytesAllowance +
                    kYamlTagBytesPerTextByte * static_cast<std::uint64_t>(text_size)) {
    doc_.arena.reserve(text_size);
    // Room for one event per 8 bytes, more than a SIDECAR text usually needs: pages that
    // are never written cost no memory, while growing the vector copies every event
    // collected. Huge texts grow past the cap instead of asking for all of it at once.
    doc_.events.reserve(std::min<std::size_t>(text_size / 8 + 4, std::size_t{1} << 24));
  }

  Next take(const yaml_event_t& raw);

  // libyaml failed: its error is the document's, unless collecting stopped before.
  void fail(Error error) {
    if (keeping_) doc_.error = std::move(error);
  }

  YamlEvents finish() { return std::move(doc_); }

 private:
  struct Open {
    std::size_t index;
    bool flow;
  };

  Next take_alias(const yaml_event_t& raw, YamlEvent& event);
  Next take_collection_end(YamlEvent event);
  // Classifies a node's tag and keeps a local tag's name; false past the tag budget.
  bool take_tag(std::string_view tag, YamlEvent& event);
  Next take_node(YamlEvent event, const yaml_event_t& raw, const char* anchor, bool flow);
  void keep(const YamlEvent& event) {
    if (keeping_) {
      doc_.events.push_back(event);
    } else {
      ++doc_.counted_past_stop;
    }
  }

  // Puts the anchors defined since the last alias into the table, in order.
  void index_anchors();

  struct Defined {
    std::size_t name_offset;  // into `defined_names_`
    std::size_t name_size;
    std::uint64_t index;  // the anchored event
  };

  YamlEvents doc_;
  // Anchors are only looked up by aliases, so they are kept in the order defined until an
  // alias comes: a text of anchors and no aliases never pays for the table's scattered
  // writes, which grow with its size beyond the caches (on 4 MB of anchors, half the load).
  std::vector<Defined> defined_;
  std::string defined_names_;
  // Keyed by a seeded hash: anchor names are the input's, and names that share a bucket
  // of a fixed hash would make every definition and alias a walk along one long chain.
  // Sized once, when the first alias comes, for every anchor the text can define.
  std::unordered_map<std::string, std::uint64_t, YamlTextHash, std::equal_to<>> anchors_;
  const std::size_t anchors_bound_;
  std::vector<Open> open_;  // the collections not yet ended, innermost last
  std::size_t flow_depth_ = 0;
  // Cleared at the flow nesting stop: from then on events are only counted.
  bool keeping_ = true;
  // libyaml spends time on every expanded tag (a %TAG prefix is copied into each one),
  // so the tags of one text may add up to this much, however they are spelled.
  const std::uint64_t tag_budget_;
  std::uint64_t tag_bytes_ = 0;
};

Next DocumentCollector::take(const yaml_event_t& raw) {
  YamlEvent event;
  event.mark = {raw.start_mark.line, raw.start_mark.column};
  event.offset = doc_.arena.size();
  switch (raw.type) {
    case YAML_STREAM_START_EVENT:
      return Next::kRead;
    case YAML_DOCUMENT_START_EVENT: {
      const auto& directives = raw.data.document_start.tag_directives;
      if (static_cast<std::size_t>(directives.end - directives.start) > kYamlTagDirectiveLimit) {
        doc_.error = Error(kTooManyDirectives);
        return Next::kStop;
      }
      return Next::kRead;
    }
    case YAML_NO_EVENT:
    case YAML_STREAM_END_EVENT:
      if (doc_.events.empty()) {
        event.kind = YamlEventKind::kEmpty;
        doc_.events.push_back(event);
      }
      return Next::kStreamEnded;
    case YAML_DOCUMENT_END_EVENT:
      return Next::kStop;
    case YAML_ALIAS_EVENT:
      return take_alias(raw, event);
    case YAML_SCALAR_EVENT:
      event.kind = YamlEventKind::kScalar;
      event.plain = raw.data.scalar.style == YAML_PLAIN_SCALAR_STYLE;
      if (raw.data.scalar.tag != nullptr &&
          !take_tag(reinterpret_cast<const char*>(raw.data.scalar.tag), event)) {
        return Next::kStop;
      }
      return take_node(event, raw, reinterpret_cast<const char*>(raw.data.scalar.anchor), false);
    case YAML_SEQUENCE_START_EVENT:
      event.kind = YamlEventKind::kSequenceStart;
      if (raw.data.sequence_start.tag != nullptr &&
          !take_tag(reinterpret_cast<const char*>(raw.data.sequence_start.tag), event)) {
        return Next::kStop;
      }
      return take_node(event, raw, reinterpret_cast<const char*>(raw.data.sequence_start.anchor),
                       raw.data.sequence_start.style == YAML_FLOW_SEQUENCE_STYLE);
    case YAML_MAPPING_START_EVENT:
      event.kind = YamlEventKind::kMappingStart;
      if (raw.data.mapping_start.tag != nullptr &&
          !take_tag(reinterpret_cast<const char*>(raw.data.mapping_start.tag), event)) {
        return Next::kStop;
      }
      return take_node(event, raw, reinterpret_cast<const char*>(raw.data.mapping_start.anchor),
                       raw.data.mapping_start.style == YAML_FLOW_MAPPING_STYLE);
    case YAML_SEQUENCE_END_EVENT:
      event.kind = YamlEventKind::kSequenceEnd;
      return take_collection_end(event);
    case YAML_MAPPING_END_EVENT:
      event.kind = YamlEventKind::kMappingEnd;
      return take_collection_end(event);
  }
  return Next::kStop;
}

// An alias refers to the latest event anchored under its name; one of no anchor before
// it ends the document's events.
void DocumentCollector::index_anchors() {
  if (defined_.empty()) return;
  if (anchors_.empty()) anchors_.reserve(std::max(anchors_bound_, defined_.size()));
  for (const Defined& anchor : defined_) {
    anchors_.insert_or_assign(defined_names_.substr(anchor.name_offset, anchor.name_size),
                              anchor.index);
  }
  defined_.clear();
  defined_names_.clear();
}

Next DocumentCollector::take_alias(const yaml_event_t& raw, YamlEvent& event) {
  index_anchors();
  const auto found =
      anchors_.find(std::string_view(reinterpret_cast<const char*>(raw.data.alias.anchor)));
  if (found == anchors_.end()) {
    if (keeping_) doc_.error = Error(with_mark("unknown anchor", event.mark));
    return Next::kStop;
  }
  event.kind = YamlEventKind::kAlias;
  event.payload = found->second;  // the alias target
  if (keeping_) {
    YamlEvent& target = doc_.events[found->second];
    if (!target.aliased) ++doc_.aliased_nodes;
    target.aliased = true;
  }
  return take_node(event, raw, nullptr, false);
}

Next DocumentCollector::take_collection_end(YamlEvent event) {
  if (!open_.empty()) {
    if (open_.back().flow) --flow_depth_;
    open_.pop_back();
  }
  keep(event);
  return Next::kRead;
}

bool DocumentCollector::take_tag(std::string_view tag, YamlEvent& event) {
  tag_bytes_ += tag.size();
  event.tag = classify_tag(tag);
  if (event.tag == YamlTagKind::kLocal && keeping_) {
    const std::string_view name = tag.size() > 1 ? tag.substr(1) : tag;
    const std::size_t before = doc_.arena.size();
    if (text::is_valid_utf8(name)) {
      doc_.arena += name;
    } else {
      doc_.arena += text::lossy_utf8(name);
    }
    const std::size_t name_size = doc_.arena.size() - before;
    if (name_size > std::numeric_limits<std::uint32_t>::max()) tag_bytes_ = tag_budget_ + 1;
    event.tag_size = static_cast<std::uint32_t>(name_size);
  }
  if (tag_bytes_ > tag_budget_) {
    if (keeping_) doc_.error = Error("repetition limit exceeded");
    return false;
  }
  return true;
}

// Records a scalar, an alias or a collection start under its anchor, counts it in its
// parent, and opens a collection; past the flow nesting limit it stops keeping events,
// one level further it stops reading.
Next DocumentCollector::take_node(YamlEvent event, const yaml_event_t& raw, const char* anchor,
                                  bool flow) {
  const std::size_t index = doc_.events.size();
  // Past the stop only the names count: an alias there is never expanded, but one
  // without an anchor before it ends the document's events, as it would have ended
  // collecting.
  if (anchor != nullptr) {
    const std::string_view name(anchor);
    defined_.push_back({defined_names_.size(), name.size(), index});
    defined_names_ += name;
  }
  if (keeping_) {
    if (event.kind == YamlEventKind::kScalar) {
      event.payload = raw.data.scalar.length;  // the scalar size
      doc_.arena.append(reinterpret_cast<const char*>(raw.data.scalar.value),
                        raw.data.scalar.length);
    }
    if (!open_.empty()) ++doc_.events[open_.back().index].payload;  // one more child
  }
  keep(event);
  if (event.kind != YamlEventKind::kSequenceStart && event.kind != YamlEventKind::kMappingStart) {
    return Next::kRead;
  }
  open_.push_back({index, flow});
  if (flow) ++flow_depth_;
  if (keeping_ && flow_depth_ > kYamlNestingLimit) {
    doc_.error = Error(with_mark("recursion limit exceeded", event.mark));
    keeping_ = false;
  } else if (flow_depth_ > kYamlCountedFlowDepth) {
    return Next::kStop;
  }
  return Next::kRead;
}

}  // namespace

YamlEvents YamlEventReader::read_first_document() {
  DocumentCollector collector(text_size_, anchors_bound_);
  yaml_parser_t& parser = parser_->parser;
  for (;;) {
    yaml_event_t raw;
    if (!yaml_parser_parse(&parser, &raw)) {
      collector.fail(parser_->too_many_directives ? Error(kTooManyDirectives)
                                                  : Error(libyaml_error_text(parser, parser_->skipped)));
      return collector.finish();
    }
    EventGuard guard{&raw};
    switch (collector.take(raw)) {
      case Next::kRead:
        continue;
      case Next::kStreamEnded:
        stream_ended_ = true;
        return collector.finish();
      case Next::kStop:
        return collector.finish();
    }
  }
}

bool YamlEventReader::has_more_documents() {
  if (stream_ended_) return false;
  yaml_event_t raw;
  if (!yaml_parser_parse(&parser_->parser, &raw)) return true;
  EventGuard guard{&raw};
  return raw.type != YAML_STREAM_END_EVENT;
}

}  // namespace lorvane::inject
