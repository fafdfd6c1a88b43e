#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"

// Reading and writing whole files: the one home of file I/O below the renderer and the
// front end. The renderer opens its optional inputs (settings, templates, CSS, images) with
// `open_file` (see OptionalFile in render/inputs.hpp) and falls back silently on failure;
// the command-line front end reads the TEXT and SIDECAR files with `read_text_file`,
// reports a failure as a cause, and writes its outputs with `write_file` and `FileWriter`. Every failure carries the OS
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

/// Opens `path` for reading with `flags` added to O_RDONLY | O_CLOEXEC | O_NOCTTY, and sets
/// `info` to what the open file reports. Fails with the OS error text when the path cannot
/// be opened, with that of EISDIR for a directory, and with that of EINVAL for a path that
/// holds a NUL byte (the system would read it only up to that byte).
Result<FileDescriptor> open_file(const std::string& path, int flags, struct stat& info);

/// The size a file reports in `info`, 0 when it reports none.
inline std::size_t reported_size(const struct stat& info) {
  return info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
}

}  // namespace lorvane::fs
