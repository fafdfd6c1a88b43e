#include "inject/sidecar_entries.hpp"

#include <bitset>
#include <iterator>
#include <utility>

namespace lorvane::inject {
namespace {

// "invalid {what}: {value}, expected {expected}", the loader's family of kind errors.
Error invalid(std::string_view what, const YamlValue& value, std::string_view expected) {
  std::string message = "invalid ";
  message += what;
  message += ": ";
  message += describe_yaml_value(yaml_value_untag(value));
  message += ", expected ";
  message += expected;
  return Error(std::move(message));
}

Error invalid_type(const YamlValue& value, std::string_view expected) {
  return invalid("type", value, expected);
}

// "{problem} `{name}`": "missing field `type`", "duplicate field `text`".
Error field_error(std::string_view problem, std::string_view name) {
  std::string message(problem);
  message += " `";
  message += name;
  message += '`';
  return Error(std::move(message));
}

// The entries of a record value: tags taken off, null read as no entries, anything but a
// mapping an error naming `expected` ("struct InjectionSpec").
Result<const YamlMapping*> record_entries(const YamlValue& value, std::string_view expected) {
  static const YamlMapping kNoEntries;
  const YamlValue& untagged = yaml_value_untag(value);
  if (untagged.is_null()) return &kNoEntries;
  if (const auto* mapping = untagged.get_if<YamlMapping>()) return mapping;
  return invalid_type(untagged, expected);
}

// A record key must be a text once its tags are off, even when it names no field.
Result<std::string_view> record_key(const YamlValue& key) {
  const YamlValue& untagged = yaml_value_untag(key);
  if (const auto* text = untagged.get_if<std::string>()) return std::string_view(*text);
  return invalid_type(untagged, "field identifier");
}

Result<std::string> read_text(const YamlValue& value) {
  const YamlValue& untagged = yaml_value_untag(value);
  if (const auto* text = untagged.get_if<std::string>()) return *text;
  return invalid_type(untagged, "a string");
}

Result<bool> read_bool(const YamlValue& value) {
  const YamlValue& untagged = yaml_value_untag(value);
  if (const auto* flag = untagged.get_if<bool>()) return *flag;
  return invalid_type(untagged, "a boolean");
}

Result<std::uint64_t> read_usize(const YamlValue& value) {
  const YamlValue& untagged = yaml_value_untag(value);
  if (const auto* number = untagged.get_if<std::uint64_t>()) return *number;
  if (untagged.get_if<std::int64_t>()) return invalid("value", untagged, "usize");
  return invalid_type(untagged, "usize");
}

Result<std::vector<std::string>> read_text_list(const YamlSequence& items) {
  std::vector<std::string> out;
  out.reserve(items.size());
  for (const YamlValue& item : items) {
    auto text = read_text(item);
    if (!text) return std::move(text).error();
    out.push_back(std::move(text).value());
  }
  return out;
}

Result<std::vector<std::string>> read_text_sequence(const YamlValue& value) {
  const YamlValue& untagged = yaml_value_untag(value);
  const auto* items = untagged.get_if<YamlSequence>();
  if (!items) return invalid_type(untagged, "a sequence");
  return read_text_list(*items);
}

// A sequence of rows, each a sequence of texts; a null row is a row without cells.
Result<std::vector<std::vector<std::string>>> read_rows(const YamlValue& value) {
  const YamlValue& untagged = yaml_value_untag(value);
  const auto* rows = untagged.get_if<YamlSequence>();
  if (!rows) return invalid_type(untagged, "a sequence");
  std::vector<std::vector<std::string>> result;
  result.reserve(rows->size());
  for (const YamlValue& row : *rows) {
    if (yaml_value_untag(row).is_null()) {
      result.emplace_back();
      continue;
    }
    auto cells = read_text_sequence(row);
    if (!cells) return std::move(cells).error();
    result.push_back(std::move(cells).value());
  }
  return result;
}

// Sets `out` to what `read` makes of `value`; on an error `out` is not changed.
template <typename Out, typename Read>
Status read_into(const YamlValue& value, Out& out, Read read) {
  auto read_value = read(value);
  if (!read_value) return std::move(read_value).error();
  out = std::move(read_value).value();
  return {};
}

// An optional field is absent when its value is null as loaded (a tagged null is not
// absent: `read` then meets it), else what `read` makes of it.
template <typename T, typename Read>
Status read_optional(const YamlValue& value, std::optional<T>& out, Read read) {
  out.reset();
  if (value.is_null()) return {};
  return read_into(value, out, read);
}

// Whether `value` is, or holds anywhere (keys included), a tagged value. Walks with an
// explicit stack.
bool holds_tagged_value(const YamlValue& value) {
  std::vector<const YamlValue*> pending{&value};
  while (!pending.empty()) {
    const YamlValue* current = pending.back();
    pending.pop_back();
    if (current->get_if<YamlTagged>()) return true;
    if (const auto* items = current->get_if<YamlSequence>()) {
      for (const YamlValue& item : *items) pending.push_back(&item);
    } else if (const auto* entries = current->get_if<YamlMapping>()) {
      for (const YamlEntry& entry : *entries) {
        pending.push_back(&entry.key);
        pending.push_back(&entry.value);
      }
    }
  }
  return false;
}

// One row per key of a record: the key, matched byte for byte, and how its value is read
// into the record. The rows are the only list of the keys.
template <typename Record>
struct Field {
  std::string_view key;
  Status (*read)(const YamlValue& value, Record& record);
};

// The row of `key` in `fields`, or N when there is none.
template <typename Record, std::size_t N>
constexpr std::size_t find_field(const Field<Record> (&fields)[N], std::string_view key) {
  for (std::size_t i = 0; i < N; ++i)
    if (fields[i].key == key) return i;
  return N;
}

Result<YamlValue> as_is(const YamlValue& value) { return value; }

// A member read whenever its key is given, null included.
template <auto Member, auto Read, typename Record>
Status member(const YamlValue& value, Record& record) {
  return read_into(value, record.*Member, Read);
}

// A member absent when its value is null as loaded.
template <auto Member, auto Read, typename Record>
Status optional_member(const YamlValue& value, Record& record) {
  return read_optional(value, record.*Member, Read);
}

constexpr Field<InjectionSpec> kEntryFields[] = {
    {"id", optional_member<&InjectionSpec::id, read_text>},
    {"type", member<&InjectionSpec::type, read_text>},
    {"level", optional_member<&InjectionSpec::level, read_text>},
    {"title", optional_member<&InjectionSpec::title, read_text>},
    {"text", optional_member<&InjectionSpec::text, read_text>},
    {"src", optional_member<&InjectionSpec::src, read_text>},
    {"alt", optional_member<&InjectionSpec::alt, read_text>},
    {"caption", optional_member<&InjectionSpec::caption, read_text>},
    {"width", optional_member<&InjectionSpec::width, read_text>},
    {"alignment", optional_member<&InjectionSpec::alignment, read_text>},
    {"language", optional_member<&InjectionSpec::language, read_text>},
    {"code", optional_member<&InjectionSpec::code, read_text>},
    {"content", optional_member<&InjectionSpec::content, read_text>},
    {"headers", optional_member<&InjectionSpec::headers, read_text_sequence>},
    {"rows", optional_member<&InjectionSpec::rows, read_rows>},
    {"csv", optional_member<&InjectionSpec::csv, read_text>},
    {"data_source", optional_member<&InjectionSpec::data_source, read_text>},
    {"columns", optional_member<&InjectionSpec::columns, read_text_sequence>},
    // Kept as loaded, tags included.
    {"render_hints", optional_member<&InjectionSpec::render_hints, as_is>},
    {"target", member<&InjectionSpec::target, deserialize_target_spec>},
};

constexpr Field<TargetSpec> kTargetFields[] = {
    {"section", member<&TargetSpec::section, read_text>},
    {"prepend", member<&TargetSpec::prepend, read_bool>},
    {"before_paragraph", optional_member<&TargetSpec::before_paragraph, read_usize>},
    {"after_paragraph", optional_member<&TargetSpec::after_paragraph, read_usize>},
    {"after_list", optional_member<&TargetSpec::after_list, read_usize>},
    {"after_note", optional_member<&TargetSpec::after_note, read_usize>},
    {"start_block", optional_member<&TargetSpec::start_block, read_usize>},
    {"end_block", optional_member<&TargetSpec::end_block, read_usize>},
    {"from_block", optional_member<&TargetSpec::from_block, read_usize>},
    {"to_block", optional_member<&TargetSpec::to_block, read_usize>},
    {"start_node", optional_member<&TargetSpec::start_node, read_usize>},
    {"end_node", optional_member<&TargetSpec::end_node, read_usize>},
    {"from_node", optional_member<&TargetSpec::from_node, read_usize>},
    {"to_node", optional_member<&TargetSpec::to_node, read_usize>},
    {"after_block", optional_member<&TargetSpec::after_block, read_usize>},
};

// The keys every record must have.
constexpr std::size_t kTypeField = find_field(kEntryFields, "type");
constexpr std::size_t kTargetField = find_field(kEntryFields, "target");
constexpr std::size_t kSectionField = find_field(kTargetFields, "section");
static_assert(kTypeField < std::size(kEntryFields) && kTargetField < std::size(kEntryFields) &&
              kSectionField < std::size(kTargetFields));

}  // namespace

Result<std::vector<InjectionSpec>> read_entry_list(const YamlValue& root, std::string_view key) {
  const YamlValue* list = yaml_value_get(root, key);
  if (!list) {
    if (const YamlValue* structure = yaml_value_get(root, "structure"))
      list = yaml_value_get(*structure, key);
  }
  std::vector<InjectionSpec> entries;
  if (!list) return entries;
  const YamlValue& untagged = yaml_value_untag(*list);
  if (untagged.is_null()) return entries;
  const auto* items = untagged.get_if<YamlSequence>();
  if (!items) return invalid_type(untagged, "a sequence");
  entries.reserve(items->size());
  for (const YamlValue& item : *items) {
    auto entry = deserialize_injection_spec(item);
    if (!entry) return std::move(entry).error();
    entries.push_back(std::move(entry).value());
  }
  return entries;
}

Result<InjectionSpec> deserialize_injection_spec(const YamlValue& value) {
  auto entries = record_entries(value, "struct InjectionSpec");
  if (!entries) return std::move(entries).error();
  InjectionSpec injection;
  std::bitset<std::size(kEntryFields)> seen;
  for (const YamlEntry& entry : *entries.value()) {
    auto key = record_key(entry.key);
    if (!key) return std::move(key).error();
    const std::size_t field = find_field(kEntryFields, key.value());
    if (field == std::size(kEntryFields)) continue;  // unknown keys are ignored, values unexamined
    if (seen[field]) return field_error("duplicate field", kEntryFields[field].key);
    seen[field] = true;
    if (Status read = kEntryFields[field].read(entry.value, injection); !read)
      return std::move(read).error();
  }
  if (!seen[kTypeField]) return field_error("missing field", "type");
  if (!seen[kTargetField]) return field_error("missing field", "target");
  return injection;
}

Result<TargetSpec> deserialize_target_spec(const YamlValue& value) {
  auto entries = record_entries(value, "struct TargetSpec");
  if (!entries) return std::move(entries).error();
  TargetSpec target;
  std::bitset<std::size(kTargetFields)> seen;
  std::vector<std::pair<std::string_view, const YamlValue*>> unknown;
  for (const YamlEntry& entry : *entries.value()) {
    auto key = record_key(entry.key);
    if (!key) return std::move(key).error();
    const std::size_t field = find_field(kTargetFields, key.value());
    if (field == std::size(kTargetFields)) {
      if (holds_tagged_value(entry.value))
        return Error("untagged and internally tagged enums do not support enum input");
      unknown.emplace_back(key.value(), &entry.value);
      continue;
    }
    if (seen[field]) return field_error("duplicate field", kTargetFields[field].key);
    seen[field] = true;
    if (Status read = kTargetFields[field].read(entry.value, target); !read)
      return std::move(read).error();
  }
  if (!seen[kSectionField]) return field_error("missing field", "section");
  for (const auto& [key, held] : unknown)
    target.unknown_keys.insert_or_assign(std::string(key), *held);
  return target;
}

}  // namespace lorvane::inject
