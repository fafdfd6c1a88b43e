#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "parser/error.hpp"

// Reading and writing whole files: the one home of file I/O below the renderer and the
// front end. The renderer reads its optional inputs (settings, templates, CSS, images)
// through `OptionalFile` and falls back silently on failure; the command-line front end
// reads the TEXT and SIDECAR files with `read_text_file`, reports a failure as a cause,
// and writes its outputs with `write_file` and `FileWriter`. Every failure carries the OS
// error text ("{} (os error {})") as its message.
namespace lorvane::fs {

/// The largest file that a whole-file read takes: bounds the memory that a file can take,
/// whatever size it reports (/proc files report 0, a file may grow while it is read).
inline constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

/// Reads `fd` to its end, failing with "File too large (os error 27)" as soon as more than
/// `limit` bytes have arrived, so memory stays within the limit plus one chunk. A file
/// that reports more than `limit` (`size_hint`) is refused so at once, without a read,
/// rather than after reading up to the limit (a 2 GB sparse file would take a gigabyte of
/// memory and seconds first). Otherwise the reported size only sizes the first buffer:
/// files change, and some report size 0 or more than they hold.
Result<std::string> read_bounded(int fd, std::size_t size_hint, std::size_t limit);

/// The whole file as bytes, up to `kMaxFileBytes`: a regular file, or a pipe or device
/// read to its end. Fails, with the OS error text ("{} (os error {})") as the message, when
/// the path is empty or missing, cannot be opened or read, is a directory ("Is a directory
/// (os error 21)"), or reports or holds more than that ("File too large (os error 27)").
Result<std::string> read_binary_file(const std::string& path);

/// The whole file as UTF-8 text, exactly as stored (a byte-order mark stays). Fails like
/// `read_binary_file`, and with "stream did not contain valid UTF-8" for invalid UTF-8.
Result<std::string> read_text_file(const std::string& path);

/// `bytes` when it is valid UTF-8, else the failure of `text::check_utf8`.
Result<std::string> valid_utf8(Result<std::string> bytes);

/// Writes `bytes` as the whole file, created or truncated (mode 0666 before the umask).
Status write_file(const std::string& path, std::string_view bytes);

/// Writes a whole file piece by piece, for outputs too large to hold as one text: `open`
/// creates or truncates it (mode 0666 before the umask), `write` appends, and `close`
/// reports the first failure of any write. Closed on destruction if still open.
class FileWriter {
 public:
  FileWriter() = default;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;
  ~FileWriter();

  Status open(const std::string& path);
  void write(std::string_view bytes);
  Status close();

 private:
  int fd_ = -1;
  int first_errno_ = 0;
};

/// Owns an open file descriptor; -1 holds none.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  FileDescriptor& operator=(FileDescriptor&&) = delete;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

/// One of the renderer's optional inputs (settings, templates, CSS, images), open for
/// reading. Only a regular file opens, as for `read_binary_file`, so a named pipe or a
/// device never blocks or floods a render; the renderer falls back when `open` fails.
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
  /// The whole file, read like `read_bounded` with `limit`.
  Result<std::string> read(std::size_t limit) const;

 private:
  OptionalFile(FileDescriptor fd, const struct stat& info);
  FileDescriptor fd_;
  std::size_t size_;
  dev_t device_;
  ino_t inode_;
};

}  // namespace lorvane::fs
