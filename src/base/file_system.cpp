#include "base/file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

#include "base/text.hpp"

namespace lorvane::fs {

Result<std::string> read_bounded(int fd, std::size_t size_hint, std::size_t limit) {
  // The first chunk holds the whole file as it reports itself, and one byte more to see its
  // end, so an ordinary file is read into one buffer and never copied. What arrives beyond
  // it goes into further chunks, each twice the last up to kMaxChunk, joined at the end.
  // No chunk reaches past `limit` + 1 bytes in all.
  constexpr std::size_t kMinChunk = std::size_t{64} << 10;
  constexpr std::size_t kMaxChunk = std::size_t{64} << 20;
  if (size_hint > limit) return Error(os_error_text(EFBIG));
  const std::size_t cap = limit == SIZE_MAX ? limit : limit + 1;
  std::vector<std::string> filled;
  std::string chunk;
  chunk.reserve(std::min(std::max(size_hint + 1, kMinChunk), cap));
  chunk.resize(chunk.capacity() < cap ? chunk.capacity() : cap);
  std::size_t used = 0;
  std::size_t total = 0;
  for (;;) {
    if (used == chunk.size()) {
      const std::size_t next = std::min({std::max(chunk.size() * 2, kMinChunk), kMaxChunk, cap - total});
      filled.push_back(std::move(chunk));
      chunk = std::string(next, '\0');
      used = 0;
    }
    const ssize_t got = ::read(fd, chunk.data() + used, chunk.size() - used);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Error(os_error_text(errno));
    }
    if (got == 0) break;
    used += static_cast<std::size_t>(got);
    total += static_cast<std::size_t>(got);
    if (total > limit) return Error(os_error_text(EFBIG));
  }
  chunk.resize(used);
  if (filled.empty()) return chunk;
  std::string whole;
  whole.reserve(total);
  for (const std::string& part : filled) whole += part;
  whole += chunk;
  return whole;
}

Result<FileDescriptor> open_file(const std::string& path, int flags, struct stat& info) {
  if (path.find('\0') != std::string::npos) return Error(os_error_text(EINVAL));
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | flags));
  if (fd.get() < 0) return Error(os_error_text(errno));
  if (::fstat(fd.get(), &info) != 0) return Error(os_error_text(errno));
  if (S_ISDIR(info.st_mode)) return Error(os_error_text(EISDIR));
  return fd;
}

Result<std::string> read_binary_file(const std::string& path) {
  // A pipe or a device named on the command line (/dev/stdin) is read like a file, up to
  // the same bound; only a regular file reports a size.
  struct stat info {};
  Result<FileDescriptor> fd = open_file(path, 0, info);
  if (!fd) return fd.error();
  return read_bounded(fd->get(), S_ISREG(info.st_mode) ? reported_size(info) : 0, kMaxFileBytes);
}

Result<std::string> valid_utf8(Result<std::string> bytes) {
  if (!bytes) return bytes;
  if (Status utf8 = text::check_utf8(*bytes); !utf8) return utf8.error();
  return bytes;
}

Result<std::string> read_text_file(const std::string& path) {
  return valid_utf8(read_binary_file(path));
}

FileWriter::~FileWriter() {
  if (fd_ >= 0) ::close(fd_);
}

Status FileWriter::open(const std::string& path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) return Error(os_error_text(errno));
  first_errno_ = 0;
  return {};
}

void FileWriter::write(std::string_view bytes) {
  std::size_t written = 0;
  while (first_errno_ == 0 && written < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno != EINTR) first_errno_ = errno;
      continue;
    }
    written += static_cast<std::size_t>(n);
  }
}

Status FileWriter::close() {
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && first_errno_ == 0) first_errno_ = errno;
  if (first_errno_ != 0) return Error(os_error_text(first_errno_));
  return {};
}

Status write_file(const std::string& path, std::string_view bytes) {
  FileWriter file;
  if (Status opened = file.open(path); !opened) return opened;
  file.write(bytes);
  return file.close();
}

}  // namespace lorvane::fs
