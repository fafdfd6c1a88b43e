#include "render/inputs.hpp"

#include <algorithm>
#include <utility>

namespace lorvane::render {

Result<std::string> InputReader::read(const fs::OptionalFile& file) const {
  return file.read(std::min(fs::kMaxFileBytes, std::max(file.size(), budget_.remaining())));
}

std::optional<std::string> InputReader::text(const std::string& path) {
  Result<fs::OptionalFile> file = fs::OptionalFile::open(path);
  if (!file) return std::nullopt;
  Result<std::string> text = fs::valid_utf8(read(*file));
  if (!text) return std::nullopt;
  count(text->size());
  return std::move(text).value();
}

}  // namespace lorvane::render
