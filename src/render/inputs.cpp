#include "render/inputs.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

namespace lorvane::render {

Result<OptionalFile> OptionalFile::open(const std::string& path) {
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; the descriptor is
  // checked after opening, so a file swapped for a pipe after a check cannot block either.
  struct stat info {};
  Result<fs::FileDescriptor> fd = fs::open_file(path, O_NONBLOCK, info);
  if (!fd) return fd.error();
  if (!S_ISREG(info.st_mode)) return Error(os_error_text(EINVAL));
  return OptionalFile(std::move(*fd), info);
}

OptionalFile::OptionalFile(fs::FileDescriptor fd, const struct stat& info)
    : fd_(std::move(fd)),
      size_(fs::reported_size(info)),
      device_(info.st_dev),
      inode_(info.st_ino) {}

Result<std::string> OptionalFile::read(std::size_t limit) const {
  if (::lseek(fd_.get(), 0, SEEK_SET) != 0) return Error(os_error_text(errno));
  return fs::read_bounded(fd_.get(), size_, limit);
}

Result<std::string> InputReader::read(const OptionalFile& file) const {
  return file.read(std::min(fs::kMaxFileBytes, std::max(file.size(), budget_.remaining())));
}

std::optional<std::string> InputReader::text(const std::string& path) {
  Result<OptionalFile> file = OptionalFile::open(path);
  if (!file) return std::nullopt;
  Result<std::string> text = fs::valid_utf8(read(*file));
  if (!text) return std::nullopt;
  count(text->size());
  return std::move(text).value();
}

}  // namespace lorvane::render
