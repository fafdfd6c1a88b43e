#include "render/fill.hpp"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

namespace lorvane::render {
namespace {

/// A rebuild whose pieces would outweigh their text (24 bytes per piece) is written flat.
constexpr std::size_t kMinPiecesToFlatten = 1024;

}  // namespace

/// Collects the text of one rebuild, either as pieces of the existing sources or copied
/// into one fresh buffer of the rope ("flat"), which then replaces every earlier source.
/// In the flat form the pieces are the stretches of that buffer between deferred values.
class FillRope::Sink {
 public:
  Sink(FillRope& rope, bool flat, std::size_t expected_bytes) : rope_(rope), flat_(flat) {
    rope_.next_.clear();
    if (!flat_) {
      rope_.next_.reserve(rope_.pieces_.size() + 16);
      return;
    }
    buffer_ = std::make_unique<std::string>();
    buffer_->reserve(expected_bytes);
  }

  void text(std::uint32_t source, std::size_t begin, std::size_t end) {
    if (begin >= end) return;
    if (!flat_)
      rope_.next_.push_back(Piece{source, begin, end});
    else
      buffer_->append(rope_.sources_[source].data() + begin, end - begin);
  }

  /// Text outside the rope's sources, copied in. REQUIRES: flat mode.
  void copy(std::string_view value) {
    assert(flat_);
    buffer_->append(value);
  }

  bool flat() const { return flat_; }

  void deferred(std::uint32_t source) {
    close_run();
    rope_.next_.push_back(Piece{source, 0, 1});
  }

  void finish() {
    if (flat_) {
      close_run();
      // Every piece now lies in the new buffer: it becomes the only source.
      rope_.sources_.clear();
      rope_.owned_ = std::move(buffer_);
      rope_.add_source(*rope_.owned_);
    }
    rope_.pieces_.swap(rope_.next_);
  }

 private:
  void close_run() {
    if (!flat_ || buffer_->size() == run_start_) return;
    rope_.next_.push_back(Piece{0, run_start_, buffer_->size()});
    run_start_ = buffer_->size();
  }

  FillRope& rope_;
  const bool flat_;
  std::unique_ptr<std::string> buffer_;
  std::size_t run_start_ = 0;
};

void FillRope::reset(std::string_view text) {
  clear();
  append_text(text);
}

void FillRope::clear() {
  sources_.clear();
  pieces_.clear();
  owned_.reset();
  sealed_.clear();
  text_bytes_ = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    deferred_places_[slot] = 0;
    placed_twice_[slot] = false;
    later_[slot].clear();
  }
}

void FillRope::append_text(std::string_view text) {
  if (text.empty()) return;
  const std::uint32_t source = add_source(text);
  pieces_.push_back(Piece{source, 0, text.size()});
  text_bytes_ += text.size();
}

void FillRope::append_deferred(int slot) {
  assert(deferred_places_[slot] == 0 && later_[slot].empty());
  pieces_.push_back(Piece{kDeferred - static_cast<std::uint32_t>(slot), 0, 1});
  ++deferred_places_[slot];
}

std::uint32_t FillRope::add_source(std::string_view text) {
  sources_.push_back(text);
  return static_cast<std::uint32_t>(sources_.size() - 1);
}

void FillRope::note_later_pair(std::string_view placeholder) {
  for (int slot = 0; slot < kSlots; ++slot) {
    std::vector<std::string_view>& later = later_[slot];
    if (deferred_places_[slot] > 0 &&
        std::find(later.begin(), later.end(), placeholder) == later.end())
      later.push_back(placeholder);
  }
}

bool FillRope::match_at(std::size_t piece, std::size_t pos, std::string_view placeholder,
                        std::size_t& end_piece, std::size_t& end) const {
  std::size_t matched = 0;
  while (true) {
    const Piece& p = pieces_[piece];
    if (is_deferred(p.source)) return false;
    const std::size_t n = std::min(p.end - pos, placeholder.size() - matched);
    // Placeholders are a few bytes long: comparing in place beats a call to memcmp.
    const char* text = sources_[p.source].data() + pos;
    for (std::size_t k = 0; k < n; ++k)
      if (text[k] != placeholder[matched + k]) return false;
    matched += n;
    pos += n;
    if (matched == placeholder.size()) {
      end_piece = piece;
      end = pos;
      return true;
    }
    if (++piece == pieces_.size()) return false;
    pos = pieces_[piece].begin;
  }
}

template <typename OnMatch>
void FillRope::scan(std::string_view placeholder, OnMatch&& on_match) const {
  const char first = placeholder.front();
  // Candidates before the end of the previous match are skipped (no overlap).
  std::size_t skip_piece = 0;
  std::size_t skip_pos = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    if (i < skip_piece) i = skip_piece;
    const Piece& piece = pieces_[i];
    if (is_deferred(piece.source)) continue;
    const char* data = sources_[piece.source].data();
    std::size_t pos = i == skip_piece ? std::max(piece.begin, skip_pos) : piece.begin;
    while (pos < piece.end) {
      const void* hit = std::memchr(data + pos, first, piece.end - pos);
      if (hit == nullptr) break;
      pos = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      std::size_t end_piece = 0;
      std::size_t end = 0;
      if (!match_at(i, pos, placeholder, end_piece, end)) {
        ++pos;
        continue;
      }
      on_match(i, pos, end_piece, end);
      skip_piece = end_piece;
      skip_pos = end;
      if (end_piece != i) break;  // the outer loop resumes in the piece where it ended
      pos = end;
    }
  }
}

template <typename Prepare, typename Insert>
std::size_t FillRope::replace_all(std::string_view placeholder, std::size_t value_pieces,
                                  std::size_t value_bytes, std::optional<std::size_t> copy_cost,
                                  Prepare&& prepare, Insert&& insert) {
  // Matches can only be counted (to choose the form of the rebuild) at the cost of a
  // second scan; skip it where even a match at every possible place keeps few pieces.
  const std::size_t most = text_bytes_ / placeholder.size();
  bool flat = false;
  if (pieces_.size() + most * (value_pieces + 2) > kMinPiecesToFlatten) {
    std::size_t count = 0;
    scan(placeholder, [&](std::size_t, std::size_t, std::size_t, std::size_t) { ++count; });
    if (count == 0) return 0;
    const std::size_t bytes = text_bytes_ - count * placeholder.size() + count * value_bytes;
    const std::size_t pieces = pieces_.size() + count * (value_pieces + 2);
    flat = pieces > kMinPiecesToFlatten && pieces * sizeof(Piece) > bytes;
  }
  // Sources are added before the rebuild scan, which holds references into them.
  prepare(flat);
  Sink sink(*this, flat, text_bytes_);
  std::size_t i = 0;
  std::size_t pos = pieces_.empty() ? 0 : pieces_[0].begin;
  auto emit_to = [&](std::size_t piece, std::size_t stop) {
    for (; i < piece; ++i) {
      if (is_deferred(pieces_[i].source))
        sink.deferred(pieces_[i].source);
      else
        sink.text(pieces_[i].source, pos, pieces_[i].end);
      if (i + 1 < pieces_.size()) pos = pieces_[i + 1].begin;
    }
    if (i < pieces_.size() && !is_deferred(pieces_[i].source))
      sink.text(pieces_[i].source, pos, stop);
  };
  std::size_t count = 0;
  const std::string* sealed = nullptr;
  std::uint32_t sealed_source = 0;
  scan(placeholder,
       [&](std::size_t piece, std::size_t begin, std::size_t end_piece, std::size_t end) {
         if (count > 0 && !copy_cost) return;
         // The first copy of the value is free; a copy the budget cannot pay for leaves
         // this occurrence as written, sealed against every later pair.
         const bool paid = count == 0 || pay_from(budget_, *copy_cost);
         emit_to(piece, begin);
         if (paid) {
           insert(sink);
           ++count;
         } else {
           if (sealed == nullptr) {
             sealed_.push_back(std::make_unique<std::string>(sealed_placeholder(placeholder)));
             sealed = sealed_.back().get();
             if (!sink.flat()) sealed_source = add_source(*sealed);
           }
           if (sink.flat())
             sink.copy(*sealed);
           else
             sink.text(sealed_source, 0, sealed->size());
         }
         i = end_piece;
         pos = end;
       });
  if (count == 0) return 0;  // nothing was emitted; the pieces stay as they are
  emit_to(pieces_.size(), 0);
  sink.finish();
  text_bytes_ = text_bytes_ - count * placeholder.size() + count * value_bytes;
  return count;
}

void FillRope::replace(std::string_view placeholder, std::string_view value) {
  if (placeholder.empty()) return;
  note_later_pair(placeholder);
  std::uint32_t source = 0;
  replace_all(
      placeholder, 1, value.size(), added_bytes(value.size(), placeholder.size()),
      [&](bool flat) {
        if (!flat && !value.empty()) source = add_source(value);
      },
      [&](Sink& sink) {
        if (value.empty()) return;
        if (sink.flat())
          sink.copy(value);
        else
          sink.text(source, 0, value.size());
      });
}

std::size_t FillRope::occurrences(std::string_view placeholder) const {
  std::size_t n = 0;
  scan(placeholder, [&](std::size_t, std::size_t, std::size_t, std::size_t) { ++n; });
  return n;
}

void FillRope::replace_with(std::string_view placeholder, const FillRope& value) {
  if (placeholder.empty()) return;
  note_later_pair(placeholder);
  // A copy pays for the value's text. A value that holds deferred values goes in at its
  // first place only: a copy of it must be paid for in full, which its text makes
  // possible, so the caller fills again with that text (see `placed_twice`).
  std::optional<std::size_t> copy_cost = added_bytes(value.text_bytes_, placeholder.size());
  if (value.deferred_places_[0] + value.deferred_places_[1] > 0) {
    copy_cost.reset();
    if (occurrences(placeholder) > 1)
      for (int slot = 0; slot < kSlots; ++slot)
        placed_twice_[slot] = placed_twice_[slot] || value.deferred_places_[slot] > 0;
  }
  std::uint32_t base = 0;
  const std::size_t count = replace_all(
      placeholder, value.pieces_.size(), value.text_bytes_, copy_cost,
      [&](bool flat) {
        if (flat) return;
        base = static_cast<std::uint32_t>(sources_.size());
        for (std::string_view text : value.sources_) add_source(text);
      },
      [&](Sink& sink) {
        for (const Piece& piece : value.pieces_) {
          if (is_deferred(piece.source))
            sink.deferred(piece.source);
          else if (sink.flat())
            sink.copy(value.sources_[piece.source].substr(piece.begin, piece.end - piece.begin));
          else
            sink.text(base + piece.source, piece.begin, piece.end);
        }
      });
  for (int slot = 0; slot < kSlots && count > 0; ++slot) {
    if (value.deferred_places_[slot] == 0) continue;
    assert(deferred_places_[slot] == 0);
    deferred_places_[slot] = value.deferred_places_[slot];
    placed_twice_[slot] = placed_twice_[slot] || value.placed_twice_[slot];
    later_[slot] = value.later_[slot];
  }
}

void FillRope::replace_deferred(std::string_view placeholder, int slot) {
  assert(deferred_places_[slot] == 0);
  if (placeholder.empty()) return;
  note_later_pair(placeholder);
  placed_twice_[slot] = occurrences(placeholder) > 1;
  const std::uint32_t source = kDeferred - static_cast<std::uint32_t>(slot);
  deferred_places_[slot] = replace_all(
      placeholder, 1, 0, std::nullopt, [](bool) {}, [&](Sink& sink) { sink.deferred(source); });
}

bool FillRope::contains(std::string_view placeholder) const {
  return !placeholder.empty() && occurrences(placeholder) > 0;
}

void FillRope::append_piece(std::string& out, const Piece& piece) const {
  out.append(sources_[piece.source].data() + piece.begin, piece.end - piece.begin);
}

void FillRope::append_to(std::string& out) const {
  assert(deferred_places_[0] == 0 && deferred_places_[1] == 0);
  for (const Piece& piece : pieces_) append_piece(out, piece);
}

std::string FillRope::text() const {
  std::string out;
  out.reserve(text_bytes_);
  append_to(out);
  return out;
}

bool is_isolated_from(std::string_view text, const std::vector<std::string_view>& placeholders) {
  for (std::string_view p : placeholders) {
    if (p.empty()) continue;
    // An occurrence that starts before `text` and reaches into it: `text` begins with
    // the rest of the placeholder from some position j > 0 (or lies wholly inside it).
    for (std::size_t j = 1; j < p.size(); ++j) {
      const std::size_t n = std::min(p.size() - j, text.size());
      if (std::memcmp(text.data(), p.data() + j, n) == 0) return false;
    }
  }
  // An occurrence that starts inside `text`, wholly inside it or running past its end.
  // Placeholders sharing a first byte are checked in one scan for that byte.
  std::string firsts;
  for (std::string_view p : placeholders)
    if (!p.empty() && firsts.find(p.front()) == std::string::npos) firsts += p.front();
  for (const char first : firsts) {
    const char* data = text.data();
    const std::size_t size = text.size();
    for (const void* hit = std::memchr(data, first, size); hit != nullptr;) {
      const auto at = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
      const std::size_t rest = size - at;
      for (std::string_view p : placeholders) {
        if (p.empty() || p.front() != first) continue;
        if (std::memcmp(data + at, p.data(), std::min(rest, p.size())) == 0) return false;
      }
      hit = rest > 1 ? std::memchr(data + at + 1, first, rest - 1) : nullptr;
    }
  }
  return true;
}

namespace {

constexpr unsigned char kSealBit = 0x80;

/// Whether `c` is a sealed byte of a placeholder's name (upper-case letter, digit or "_").
bool is_sealed_name_byte(unsigned char c) {
  const auto plain = static_cast<char>(c ^ kSealBit);
  return c >= kSealBit && ((plain >= 'A' && plain <= 'Z') || (plain >= '0' && plain <= '9') ||
                           plain == '_');
}

}  // namespace

std::string sealed_placeholder(std::string_view placeholder) {
  std::string sealed(placeholder);
  for (char& c : sealed) c = static_cast<char>(static_cast<unsigned char>(c) ^ kSealBit);
  return sealed;
}

void unseal_placeholders(std::string& text) {
  const auto open = static_cast<char>('{' ^ kSealBit);
  const auto close = static_cast<unsigned char>('}' ^ kSealBit);
  for (std::size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
    std::size_t end = at + 1;
    while (end < text.size() && is_sealed_name_byte(static_cast<unsigned char>(text[end]))) ++end;
    if (end < text.size() && static_cast<unsigned char>(text[end]) == close) {
      for (std::size_t k = at; k <= end; ++k)
        text[k] = static_cast<char>(static_cast<unsigned char>(text[k]) ^ kSealBit);
    }
    at = end;
  }
}

std::unique_ptr<FillRope> RopePool::take() {
  if (free_.empty()) return std::make_unique<FillRope>(budget_);
  std::unique_ptr<FillRope> rope = std::move(free_.back());
  free_.pop_back();
  return rope;
}

}  // namespace lorvane::render
