#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "base/file_system.hpp"
#include "render/fill.hpp"
#include "render/limits.hpp"

// The render's own inputs besides the document: the settings file, templates, CSS files
// and images. They are optional (a read that fails falls back), and each one read makes
// the render's fill budget larger, since the budget is sized from everything the page is
// made of.
namespace lorvane::render {

/// One of the renderer's optional inputs (settings, templates, CSS, images), open for
/// reading. Only a regular file opens, so a named pipe or a device never blocks or floods
/// a render; the renderer falls back when `open` fails.
class OptionalFile {
 public:
  /// Fails with the OS error text when `path` cannot be opened, and with that of EISDIR
  /// for a directory or EINVAL for anything else that is not a regular file.
  static Result<OptionalFile> open(const std::string& path);

  /// The size the file reported when it was opened (which nothing guarantees).
  std::size_t size() const { return size_; }
  /// The device and inode: the same for two paths of one file.
  dev_t device() const { return device_; }
  ino_t inode() const { return inode_; }
  /// The whole file, read like `fs::read_bounded` with `limit`.
  Result<std::string> read(std::size_t limit) const;

 private:
  OptionalFile(fs::FileDescriptor fd, const struct stat& info);
  fs::FileDescriptor fd_;
  std::size_t size_;
  dev_t device_;
  ino_t inode_;
};

/// Reads the optional inputs of one render and counts them into its budget.
class InputReader {
 public:
  /// `budget` must outlive the reader.
  explicit InputReader(FillBudget& budget) : budget_(budget) {}

  /// The whole of `file`, or a failure when it holds more than the render may take: more
  /// than the size it reported at opening and than what the budget can still pay, or more
  /// than `fs::kMaxFileBytes`. The read stops there, so a file that reports size 0 and never
  /// ends (or one that reports far more than it holds) costs no more memory than that.
  /// Nothing is counted.
  Result<std::string> read(const OptionalFile& file) const;

  /// A text input (the settings file, a template, a CSS file) as UTF-8 text, counted; or
  /// nullopt when it cannot be opened or read as `read` does, or is not valid UTF-8.
  std::optional<std::string> text(const std::string& path);

  /// Counts `bytes` more of what the page is made of.
  void count(std::size_t bytes) { budget_.add(kFillBudgetFactor * bytes); }

 private:
  FillBudget& budget_;
};

}  // namespace lorvane::render
