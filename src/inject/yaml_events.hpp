#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "inject/limits.hpp"

// The events of a YAML text as libyaml's event parser reports them, collected for the
// first document so that the value tree can be built (and aliases expanded) from them.
namespace lorvane::inject {

/// Where libyaml starts an event: line and column counted from 0 (columns in characters).
struct YamlMark {
  std::uint64_t line = 0;
  std::uint64_t column = 0;
};

/// `message`, then " at line {} column {}" counted from 1, unless the mark is the very
/// start of the text.
std::string with_mark(std::string message, YamlMark mark);

enum class YamlEventKind : std::uint8_t {
  kScalar,
  kAlias,
  kSequenceStart,
  kSequenceEnd,
  kMappingStart,
  kMappingEnd,
  kEmpty,  ///< the document of a stream without any document: one null value
};

/// What a node's tag, as libyaml expanded it, means to the loader.
enum class YamlTagKind : std::uint8_t {
  kNone,
  kBool,   ///< the standard !!bool
  kInt,    ///< the standard !!int
  kFloat,  ///< the standard !!float
  kNull,   ///< the standard !!null
  kLocal,  ///< begins with "!": the node becomes a tagged value
  kOther,  ///< any other tag, dropped
};

struct YamlEvent {
  YamlMark mark;
  /// Into `YamlEvents::arena`: the local tag's name (`tag_size` bytes), then a scalar's
  /// value.
  std::uint64_t offset = 0;
  /// What the kind of event carries, read through the three accessors below. One field
  /// serves them all because events are a large share of the memory a load takes: against
  /// three fields, the peak memory of a load is 14 % smaller on the ordinary SIDECAR texts
  /// of bench/yaml_bench (6.9 against 8.0 bytes per text byte, at 1 MB and at 4 MB) and
  /// 15 % on a flow list of scalars (29.8 against 35.1), medians of 7 fresh processes;
  /// the time is the same.
  std::uint64_t payload = 0;
  /// Scalar: the value's size in bytes.
  std::uint64_t scalar_size() const { return payload; }
  /// Alias: the index of the event that holds its anchor.
  std::uint64_t alias_target() const { return payload; }
  /// Collection start: the number of nodes directly inside the collection.
  std::uint64_t child_count() const { return payload; }
  std::uint32_t tag_size = 0;
  YamlEventKind kind = YamlEventKind::kEmpty;
  YamlTagKind tag = YamlTagKind::kNone;
  bool plain = false;  ///< a scalar written plain (not quoted, no block style)
  bool aliased = false;  ///< a node that an alias refers to
};

/// The collected events of one document.
struct YamlEvents {
  std::vector<YamlEvent> events;
  std::string arena;  ///< scalar values and local tag names, back to back
  /// Why collecting stopped before the document's end: libyaml's error, "unknown anchor",
  /// the flow nesting limit, the tag budget or the %TAG directive limit. The build
  /// reports it when it runs out of events, or after it.
  std::optional<Error> error;
  /// The events after the flow nesting stop: counted, not kept.
  std::uint64_t counted_past_stop = 0;
  /// The nodes that aliases refer to (`YamlEvent::aliased`).
  std::size_t aliased_nodes = 0;

  /// The number of events of the document, on which the build's limits rest: those
  /// collected and those counted past the stop.
  std::uint64_t event_count() const { return events.size() + counted_past_stop; }

  std::string_view value(const YamlEvent& event) const {
    return std::string_view(arena).substr(event.offset + event.tag_size, event.scalar_size());
  }
  std::string_view tag_name(const YamlEvent& event) const {
    return std::string_view(arena).substr(event.offset, event.tag_size);
  }
};

/// Reads one YAML text (as UTF-8, after a leading byte order mark, if any) with libyaml's
/// event parser.
class YamlEventReader {
 public:
  /// REQUIRES: `text` outlives the reader.
  explicit YamlEventReader(std::string_view text);
  ~YamlEventReader();
  YamlEventReader(const YamlEventReader&) = delete;
  YamlEventReader& operator=(const YamlEventReader&) = delete;

  /// Collects the events of the first document (stream and document markers are not
  /// kept). A stream without a document gives one `kEmpty` event. Collecting stops at the
  /// first error, and right after a collection start that opens the 129th nested flow
  /// collection: the build fails at that collection at the latest, so the events after
  /// it are only counted, not kept (`counted_past_stop`). Counting goes on to where
  /// collecting would have ended (the document's end, libyaml's error, an alias of no
  /// anchor before it, the tag budget), but ends right after a collection start that
  /// opens the 130th nested flow collection (`kYamlCountedFlowDepth`): libyaml's time
  /// per token grows with the flow depth, so reading on at any depth would be quadratic,
  /// while up to that depth a token costs about what it may cost in a document that
  /// loads. A document with more than `kYamlTagDirectiveLimit` %TAG directives fails
  /// before its content.
  YamlEvents read_first_document();

  /// After `read_first_document` ended without an error: whether the stream holds
  /// anything after the first document (a further document, or an error).
  bool has_more_documents();

 private:
  struct Parser;
  static int read_input(void* data, unsigned char* buffer, std::size_t size,
                        std::size_t* size_read);

  std::unique_ptr<Parser> parser_;
  std::size_t text_size_;
  std::size_t anchors_bound_;  // at least the anchors the text can define
  bool stream_ended_ = false;
};

}  // namespace lorvane::inject
