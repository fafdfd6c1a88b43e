#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Template filling. A fill applies its pairs in order: every occurrence of a pair's
// placeholder, left to right without overlap, is replaced by its value, and the text that
// a pair inserts is searched by the pairs after it. Done literally, that copies the whole
// text once per pair: a 50 MB page body would be copied for every later pair. `FillRope`
// gives exactly the same result but keeps the text as pieces of the template and of the
// values and writes it out once.
//
// Up to two values of a fill may be deferred (slots 0 and 1): instead of a text each is
// written by a callback straight into the output, at the one place where it ends up (the
// page body and the outline, the content of each block). `write_fill` drives such a fill:
// when one of the pairs applied after a deferred value could have matched inside it or
// across its edges, or when the value would be placed more than once, it fills again with
// the written text as an ordinary value, so the result is always the literal one.
namespace lorvane::render {

/// Bounds how much text the fills of one render may multiply. Filling follows the pair
/// order literally, so text that one pair inserts is searched by every later pair: a value
/// full of a later placeholder filled with a large value, templates that place their content
/// twice, nested, or a large template filled once per block multiply the page without limit.
/// A render owns one budget (kFillBudgetFactor times everything the page is made of, plus
/// kFillBudgetSlack; see InputReader), and this is the invariant it keeps:
///
///   The page holds one copy of each template and style block, the first
///   copy that each fill makes of each value, and the renderer's own markup for each block
///   (no more than its kind's built-in template and outline entry). Every other byte is
///   paid from the budget: a further copy of a value, for the bytes it adds beyond its
///   placeholder (`added_bytes`); a further use of a block template, for the bytes it adds
///   beyond its kind's built-in text; every embedded image; the padding of short table rows.
///
/// What cannot be paid for is not made and stays as written, for that copy only: a value's
/// placeholder stays, sealed so that no later pair fills it (`sealed_placeholder`); an image
/// keeps its source path; a row stays without padding; a block takes its kind's built-in
/// template. Everything else, later and smaller copies included, is made as usual. The page
/// fuzz target checks the bound on every input. A budget is a plain value.
class FillBudget {
 public:
  explicit FillBudget(std::size_t bytes) : remaining_(bytes) {}

  /// Pays for `bytes` more bytes of output: true (and paid) when the budget allows it,
  /// false (and nothing paid) otherwise.
  bool pay(std::size_t bytes) {
    if (bytes > remaining_) {
      ++refusals_;
      return false;
    }
    remaining_ -= bytes;
    return true;
  }
  /// Adds `bytes` to what the budget can pay (saturating).
  void add(std::size_t bytes) {
    remaining_ = bytes > SIZE_MAX - remaining_ ? SIZE_MAX : remaining_ + bytes;
  }

  std::size_t remaining() const { return remaining_; }
  /// How many payments were refused, and whether any was.
  std::size_t refusals() const { return refusals_; }
  bool refused() const { return refusals_ > 0; }

  /// Back to `before` (a copy taken earlier), keeping what was paid and refused since then
  /// for work whose output is kept: `paid` bytes and `refusals` refusals.
  void restore(const FillBudget& before, std::size_t paid, std::size_t refusals) {
    remaining_ = before.remaining_ - paid;
    refusals_ = before.refusals_ + refusals;
  }

 private:
  std::size_t remaining_;
  std::size_t refusals_ = 0;
};

/// `budget->pay(bytes)`, or true without a budget: a fill without one is unbounded.
inline bool pay_from(FillBudget* budget, std::size_t bytes) {
  return budget == nullptr || budget->pay(bytes);
}

/// What a copy of `value_bytes` in place of a placeholder of `placeholder_bytes` adds to the
/// text, and so what it costs: a value no longer than its placeholder costs nothing.
inline std::size_t added_bytes(std::size_t value_bytes, std::size_t placeholder_bytes) {
  return value_bytes > placeholder_bytes ? value_bytes - placeholder_bytes : 0;
}

/// A placeholder whose copy the budget refused stays as written, also for the pairs of
/// this fill and of every fill around it that name it. Until the page is finished it is
/// held sealed: each byte with its high bit flipped, so that "{TITLE}" becomes bytes from
/// 0xFB to 0xFD that no placeholder of the renderer (all ASCII) can match, and that valid
/// UTF-8 text never holds. Same length as the placeholder, so sizes are unchanged.
std::string sealed_placeholder(std::string_view placeholder);
/// Turns every sealed placeholder in `text` back into the placeholder as written.
/// REQUIRES: `text` is valid UTF-8 apart from sealed placeholders (every text the renderer
/// is given is).
void unseal_placeholders(std::string& text);

class FillRope {
 public:
  /// Copies beyond the first that a pair inserts are paid from `budget` (see FillBudget);
  /// without one, the rope fills exactly like the literal fill, unbounded.
  explicit FillRope(FillBudget* budget = nullptr) : budget_(budget) {}

  FillBudget* budget() const { return budget_; }

  /// Starts over with the whole of `text` as the current text.
  /// The texts given to a rope (template and values) must outlive its output.
  void reset(std::string_view text);
  /// Starts over with an empty text.
  void clear();

  static constexpr int kSlots = 2;

  /// Appends `text` / the deferred value of `slot` at the end of the current text (used to
  /// build a value out of parts before it is inserted with `replace_with`).
  void append_text(std::string_view text);
  void append_deferred(int slot = 0);

  /// One pair of a fill: every occurrence of `placeholder` in the current text, found
  /// left to right without overlap, is replaced by the value; the inserted text is not
  /// searched by this same pair. An empty placeholder changes nothing.
  void replace(std::string_view placeholder, std::string_view value);
  /// The same with the current text of another rope as the value (which may hold deferred
  /// values; a slot may be in use in only one of the two). `value` must outlive this
  /// rope's output.
  void replace_with(std::string_view placeholder, const FillRope& value);
  /// The same with the deferred value of `slot`, which must not be in use yet.
  void replace_deferred(std::string_view placeholder, int slot = 0);

  /// Whether the current text holds `placeholder` (outside the deferred values).
  bool contains(std::string_view placeholder) const;

  /// Whether the deferred value of `slot` was to be placed more than once. It then stands
  /// at its first place only, and the fill must be done again with its text: a copy of it
  /// is paid for in full, text and content together, or not made at all.
  bool placed_twice(int slot) const { return placed_twice_[slot]; }

  /// Appends the current text to `out`, calling `produce(slot, out)` where a deferred
  /// value stands. Returns false when a pair applied after a deferred value could have
  /// matched in or across the text it wrote; `out` is then left as it was, and the text of
  /// every slot written so far is moved into `texts[slot]`.
  /// REQUIRES: no deferred value is placed twice.
  template <typename Produce>
  bool append_slots(std::string& out, Produce&& produce,
                    std::array<std::optional<std::string>, kSlots>& texts) const;
  /// REQUIRES: the rope holds no deferred value.
  void append_to(std::string& out) const;

  /// The current text. REQUIRES: the rope holds no deferred value.
  std::string text() const;

 private:
  /// Pieces of a deferred value carry this source index minus the slot.
  static constexpr std::uint32_t kDeferred = UINT32_MAX;
  static constexpr bool is_deferred(std::uint32_t source) { return source > kDeferred - kSlots; }
  static constexpr int slot_of(std::uint32_t source) {
    return static_cast<int>(kDeferred - source);
  }

  struct Piece {
    std::uint32_t source;  ///< index into `sources_`, or a deferred slot (see kDeferred)
    std::size_t begin;     ///< byte range in the source's text; never empty
    std::size_t end;
  };

  std::uint32_t add_source(std::string_view text);
  /// Calls `on_match(piece, begin, end_piece, end)` for every occurrence of `placeholder`,
  /// left to right without overlap; `end` is the first byte after it in `end_piece`.
  template <typename OnMatch>
  void scan(std::string_view placeholder, OnMatch&& on_match) const;
  bool match_at(std::size_t piece, std::size_t pos, std::string_view placeholder,
                std::size_t& end_piece, std::size_t& end) const;
  /// Replaces every occurrence of `placeholder` by what `insert(sink)` adds; returns the
  /// number of occurrences replaced. Every occurrence but the first pays `copy_cost` from
  /// the budget; one that cannot be paid for stays as written, sealed (see
  /// `sealed_placeholder`). Without a `copy_cost` every occurrence but the first stays as
  /// written, unsealed: the caller fills again (see `placed_twice`). When the pieces would become
  /// many and small, the text is written into a buffer of the rope's own instead (so memory
  /// stays in proportion to the text however many matches a pair has). `prepare(flat)` runs
  /// once the form of the rebuild is known, before it starts.
  template <typename Prepare, typename Insert>
  std::size_t replace_all(std::string_view placeholder, std::size_t value_pieces,
                          std::size_t value_bytes, std::optional<std::size_t> copy_cost,
                          Prepare&& prepare, Insert&& insert);
  /// The number of occurrences of `placeholder` in the current text.
  std::size_t occurrences(std::string_view placeholder) const;
  void note_later_pair(std::string_view placeholder);
  void append_piece(std::string& out, const Piece& piece) const;

  /// Receives the text of a rebuild: either as pieces or flattened into owned buffers.
  class Sink;

  FillBudget* budget_;
  std::vector<std::string_view> sources_;
  std::vector<Piece> pieces_;
  std::vector<Piece> next_;
  /// The text the rope wrote itself when it last flattened its pieces.
  std::unique_ptr<std::string> owned_;
  /// The sealed placeholders of refused copies, for as long as the pieces may refer to them.
  std::vector<std::unique_ptr<std::string>> sealed_;
  std::size_t text_bytes_ = 0;  ///< bytes of the current text outside the deferred values
  std::size_t deferred_places_[kSlots] = {};
  bool placed_twice_[kSlots] = {};
  /// Per slot, the placeholders of the pairs applied since its value went in.
  std::vector<std::string_view> later_[kSlots];
};

/// The texts of a fill's deferred values, by slot, once they are known.
using SlotTexts = std::array<std::optional<std::string>, FillRope::kSlots>;

/// Writes a fill whose deferred values are content that `produce(slot, out)` writes
/// straight into the output. `fill(rope, texts)` applies all pairs of the fill to `rope`,
/// each content value as the text in `texts[slot]` where that is known and deferred where
/// it is not. When a deferred value would be placed twice, or a later pair could reach
/// into the text written for it, the content is taken as a text and the fill is done
/// again (at most once per slot). Each try starts from the budget as it was before the
/// first, less what `produce` paid for the content that is kept: every copy is paid once.
template <typename Fill, typename Produce>
void write_fill(std::string& out, FillRope& rope, Fill&& fill, Produce&& produce) {
  FillBudget* const budget = rope.budget();
  const FillBudget before = budget != nullptr ? *budget : FillBudget(0);
  // What `produce` paid and refused: the content it wrote is kept whatever try it was in.
  std::size_t produce_paid = 0;
  std::size_t produce_refusals = 0;
  auto produce_counted = [&](int slot, std::string& o) {
    if (budget == nullptr) return produce(slot, o);
    const FillBudget was = *budget;
    produce(slot, o);
    produce_paid += was.remaining() - budget->remaining();
    produce_refusals += budget->refusals() - was.refusals();
  };
  SlotTexts texts;
  for (;;) {
    fill(rope, static_cast<const SlotTexts&>(texts));
    bool retry = false;
    for (int slot = 0; slot < FillRope::kSlots; ++slot) {
      if (!rope.placed_twice(slot)) continue;
      texts[slot].emplace();
      produce_counted(slot, *texts[slot]);
      retry = true;
    }
    if (!retry && rope.append_slots(out, produce_counted, texts)) return;
    if (budget != nullptr) budget->restore(before, produce_paid, produce_refusals);
  }
}

/// Whether `text`, standing anywhere in a larger text, is certain not to take part in an
/// occurrence of any of `placeholders` (not inside it, not across either of its edges).
bool is_isolated_from(std::string_view text, const std::vector<std::string_view>& placeholders);

/// Ropes for nested fills, reused so that rendering a block allocates nothing new once
/// the pool has grown to the nesting depth. `Lease` hands one out and returns it.
class RopePool {
 public:
  /// The ropes handed out pay from `budget` (if any).
  explicit RopePool(FillBudget* budget = nullptr) : budget_(budget) {}

  class Lease {
   public:
    explicit Lease(RopePool& pool) : pool_(pool), rope_(pool.take()) {}
    ~Lease() { pool_.give(std::move(rope_)); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    FillRope& operator*() { return *rope_; }
    FillRope* operator->() { return rope_.get(); }

   private:
    RopePool& pool_;
    std::unique_ptr<FillRope> rope_;
  };

 private:
  std::unique_ptr<FillRope> take();
  void give(std::unique_ptr<FillRope> rope) { free_.push_back(std::move(rope)); }
  FillBudget* budget_;
  std::vector<std::unique_ptr<FillRope>> free_;
};

template <typename Produce>
bool FillRope::append_slots(std::string& out, Produce&& produce,
                            std::array<std::optional<std::string>, kSlots>& texts) const {
  const std::size_t start = out.size();
  std::size_t value_start[kSlots] = {};
  std::size_t value_size[kSlots] = {};
  bool produced[kSlots] = {};
  for (const Piece& piece : pieces_) {
    if (!is_deferred(piece.source)) {
      append_piece(out, piece);
      continue;
    }
    const int slot = slot_of(piece.source);
    produced[slot] = true;
    value_start[slot] = out.size();
    produce(slot, out);
    value_size[slot] = out.size() - value_start[slot];
    if (!later_[slot].empty() &&
        !is_isolated_from(std::string_view(out).substr(value_start[slot], value_size[slot]),
                          later_[slot])) {
      for (int s = 0; s < kSlots; ++s)
        if (produced[s]) texts[s].emplace(out, value_start[s], value_size[s]);
      out.resize(start);
      return false;
    }
  }
  return true;
}

}  // namespace lorvane::render
