#include "base/error.hpp"

#include <cstring>

namespace lorvane {

std::string os_error_text(int errnum) {
  // The program never calls setlocale, so strerror gives the C locale's English text.
  std::string text = std::strerror(errnum);
  text += " (os error ";
  text += std::to_string(errnum);
  text += ')';
  return text;
}

}  // namespace lorvane
