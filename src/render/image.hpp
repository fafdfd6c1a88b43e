#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "render/fill.hpp"
#include "render/inputs.hpp"

// Image sources: a local image file becomes a Base64 data URI, everything else passes
// through as written.
namespace lorvane::render {

/// The local image files of one render, each read and Base64-encoded once however many
/// figures (and the logo) show it.
class ImageFiles {
 public:
  ImageFiles() = default;
  // Moves keep the entries where they are; a copy would point into the original.
  ImageFiles(ImageFiles&&) = default;
  ImageFiles& operator=(ImageFiles&&) = default;
  ImageFiles(const ImageFiles&) = delete;
  ImageFiles& operator=(const ImageFiles&) = delete;

  /// Reads the file that `src` names through `reader`, unless `src` passes through (empty,
  /// or beginning with "data:", "http://" or "https://", case-sensitive) or was loaded
  /// before. A file reached by two paths is read once (per MIME type); the data URI of each
  /// file read is counted into the budget once. Relative paths resolve against the process
  /// working directory. A file that cannot be read leaves `src` without a data URI.
  void load(std::string_view src, InputReader& reader);

  /// "data:{mime};base64,{bytes}" for the file that `src` named when it was loaded, or
  /// nullptr when `src` passes through, was not loaded or named no readable regular file.
  const std::string* data_uri(std::string_view src) const;

 private:
  std::map<std::string, const std::string*, std::less<>> by_src_;
  std::map<std::tuple<dev_t, ino_t, std::string_view>, std::string> by_file_;
};

/// The text for an img element's source attribute, escaped: the data URI of the file that
/// `src` names when `images` holds one and `budget` (if any) pays for it, else `src` as
/// written. The view is into `images` or into `storage`.
std::string_view image_src_html(std::string_view src, const ImageFiles& images, FillBudget* budget,
                                std::string& storage);

/// The MIME type for the suffix of `path` (ASCII case ignored): ".png", ".jpg", ".jpeg",
/// ".gif", ".webp", ".svg", else "application/octet-stream".
std::string_view mime_type_for_path(std::string_view path);

/// Appends the Base64 form of `bytes`: standard alphabet, "=" padding, no line breaks.
void append_base64(std::string& out, std::string_view bytes);

}  // namespace lorvane::render
