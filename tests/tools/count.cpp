// Counts the occurrences of texts in a file that may be hundreds of megabytes on one line,
// where `grep -o | wc -l` takes tens of seconds: prints one line per text, its count
// (occurrences found left to right without overlap).
//
//   lorvane_count FILE TEXT...
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: lorvane_count FILE TEXT...\n");
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  void* data = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
  if (data == MAP_FAILED) {
    std::perror(argv[1]);
    return 1;
  }
  const std::string_view text(static_cast<const char*>(data), size);
  for (int i = 2; i < argc; ++i) {
    const std::string_view what = argv[i];
    std::size_t count = 0;
    for (std::size_t at = what.empty() ? text.npos : text.find(what); at != text.npos;
         at = text.find(what, at + what.size()))
      ++count;
    std::printf("%zu\n", count);
  }
  return 0;
}
