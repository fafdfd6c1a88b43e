/*
 * Turns local image paths into Base64 data URIs for img sources. ImageFiles::load skips sources
 * that pass through and sources it has seen. It then opens the file and keys its encoding by
 * device, inode and MIME type, so a file reached by several paths is read, encoded and counted
 * into the reader's budget once. data_uri looks up what load recorded for a source, so load must
 * run first. image_src_html embeds that URI only when the budget pays for it, else the escaped
 * source.
 */
#include "render/image.hpp"

#include <array>

#include "base/file_system.hpp"
#include "base/text.hpp"
#include "render/html.hpp"

namespace lorvane::render {
namespace {

/// Whether `src` names no local file to embed: empty, or a data URI or web address
/// (case-sensitive prefixes), which pass through as written.
bool passes_through(std::string_view src) {
  // substr on a shorter source yields the whole source, which simply fails to compare equal.
  constexpr std::string_view kPrefixesKept[] = {"data:", "http://", "https://"};
  if (src.empty()) return true;
  for (std::string_view prefix : kPrefixesKept)
    if (src.substr(0, prefix.size()) == prefix) return true;
  return false;
}

bool ends_with_ascii_lower(std::string_view path, std::string_view suffix) {
  return path.size() >= suffix.size() &&
         text::equals_ignoring_ascii_case(path.substr(path.size() - suffix.size()), suffix);
}

/// The length of "data:{mime};base64,{bytes}" for `bytes` bytes.
std::size_t data_uri_size(std::string_view mime, std::size_t bytes) {
  // Five bytes for "data:", eight for ";base64,", and four per started group of three bytes: 2
  // bytes of "image/png" give 5+9+8+4 = 26.
  return 5 + mime.size() + 8 + (bytes + 2) / 3 * 4;
}

}  // namespace

std::string_view mime_type_for_path(std::string_view path) {
  struct Suffix {
    std::string_view suffix;
    std::string_view mime;
  };
  static constexpr std::array<Suffix, 6> kSuffixes = {{{".png", "image/png"},
                                                       {".jpg", "image/jpeg"},
                                                       {".jpeg", "image/jpeg"},
                                                       {".gif", "image/gif"},
                                                       {".webp", "image/webp"},
                                                       {".svg", "image/svg+xml"}}};
  for (const Suffix& s : kSuffixes)
    if (ends_with_ascii_lower(path, s.suffix)) return s.mime;
  return "application/octet-stream";
}

void append_base64(std::string& out, std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  const std::size_t start = out.size();
  // The output is sized once and written through a pointer; e.g. 4 bytes give 8 characters.
  out.resize(start + (bytes.size() + 2) / 3 * 4);
  char* dst = out.data() + start;
  const auto* src = reinterpret_cast<const unsigned char*>(bytes.data());
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t v = (std::uint32_t{src[i]} << 16) | (std::uint32_t{src[i + 1]} << 8) |
                            std::uint32_t{src[i + 2]};
    *dst++ = kAlphabet[(v >> 18) & 63];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = kAlphabet[(v >> 6) & 63];
    *dst++ = kAlphabet[v & 63];
  }
  // One leftover byte yields two characters and "=="; two yield three characters and "=", as "f"
  // gives "Zg==".
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t v = std::uint32_t{src[i]} << 16;
    if (rest == 2) v |= std::uint32_t{src[i + 1]} << 8;
    *dst++ = kAlphabet[(v >> 18) & 63];
    *dst++ = kAlphabet[(v >> 12) & 63];
    *dst++ = rest == 2 ? kAlphabet[(v >> 6) & 63] : '=';
    *dst++ = '=';
  }
}

void ImageFiles::load(std::string_view src, InputReader& reader) {
  if (passes_through(src) || by_src_.find(src) != by_src_.end()) return;
  // The map slot is created as nullptr before the open, so a failed open is remembered and later
  // loads of this source return at once; std::map references survive later inserts.
  const std::string*& uri = by_src_[std::string(src)];
  Result<OptionalFile> file = OptionalFile::open(std::string(src));
  if (!file) return;
  const std::string_view mime = mime_type_for_path(src);
  const auto key = std::make_tuple(file->device(), file->inode(), mime);
  if (const auto known = by_file_.find(key); known != by_file_.end()) {
    // An empty encoding marks an earlier failed read; a readable empty file still gives a
    // non-empty "data:...;base64,".
    uri = known->second.empty() ? nullptr : &known->second;
    return;
  }
  std::string& encoded = by_file_[key];  // stays empty when the file cannot be read
  Result<std::string> bytes = reader.read(*file);
  if (!bytes) return;
  encoded.reserve(data_uri_size(mime, bytes->size()));
  encoded += "data:";
  encoded += mime;
  encoded += ";base64,";
  append_base64(encoded, *bytes);
  // Counted only here, when a file is newly encoded; a second path to it returns earlier and adds
  // nothing.
  reader.count(encoded.size());
  uri = &encoded;
}

const std::string* ImageFiles::data_uri(std::string_view src) const {
  const auto it = by_src_.find(src);
  return it == by_src_.end() ? nullptr : it->second;
}

std::string_view image_src_html(std::string_view src, const ImageFiles& images, FillBudget* budget,
                                std::string& storage) {
  // A data URI needs no escaping: its MIME type is one of a fixed few, and Base64 holds
  // none of the characters that are escaped.
  if (const std::string* uri = images.data_uri(src); uri != nullptr && pay_from(budget, uri->size()))
    return *uri;
  // The escaped text lives in the caller's storage so the view outlives this call; the next call
  // with the same storage overwrites it.
  storage = escape_html(src);
  return storage;
}

}  // namespace lorvane::render
