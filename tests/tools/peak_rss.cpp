// Runs a command and prints the peak resident memory of it (and of what it waited for) in
// MiB on standard error, then exits with the command's status.
//
//   lorvane_peak_rss COMMAND [ARGUMENT...]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: lorvane_peak_rss COMMAND [ARGUMENT...]\n");
    return 2;
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::execvp(argv[1], argv + 1);
    std::perror(argv[1]);
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child) {
    std::perror("lorvane_peak_rss");
    return 1;
  }
  std::fprintf(stderr, "peak %ld MiB\n", usage.ru_maxrss / 1024);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
