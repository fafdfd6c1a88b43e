#include "cli/cli.hpp"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cli/build_driver.hpp"
#include "cli/colour.hpp"
#include "cli/heap.hpp"
#include "cli/init.hpp"
#include "cli/parse_command.hpp"
#include "cli/platform.hpp"

namespace lorvane::cli {
namespace {

// Writes all of `text` to `stream`; a failure (a closed stream, a full disk) is ignored,
// as nothing better can be done about it.
void write_stream(std::FILE* stream, const std::string& text) {
  if (text.empty()) return;
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return;
  std::fflush(stream);
}

// The bytes of the files that the run turns into trees, as the file system reports them:
// the TEXT source, and for a build its SIDECAR file as well. 0 for `init`, for what cannot
// be examined, and for a build whose plan cannot be resolved (the build itself then says
// why). The plan is resolved here once more than the build does; that only reads the file
// system and keeps the choice of files in one place.
std::uint64_t input_bytes(const CliCommand& command) {
  if (const auto* parse = std::get_if<ParseArgs>(&command)) return regular_file_size(parse->input);
  if (const auto* build = std::get_if<BuildArgs>(&command)) {
    const Result<BuildPlan> plan = resolve_build_plan(*build);
    if (!plan) return 0;
    return regular_file_size(plan->input) + (plan->sidecar ? regular_file_size(*plan->sidecar) : 0);
  }
  return 0;
}

struct Visitor {
  Status operator()(const ParseArgs& args) const { return run_parse(args.input, args.o); }
  Status operator()(const BuildArgs& args) const { return run_build(args); }
  Status operator()(const InitArgs& args) const { return run_init(args.path, args.force); }
};

}  // namespace

Status run_command(const CliCommand& command) { return std::visit(Visitor{}, command); }

Status run_cli(int argc, const char* const* argv) {
  std::optional<Cli> cli;
  int exit_status = 0;
  {
    std::vector<std::string> args;
    if (argc > 1) args.reserve(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    const ColourEnv env = read_colour_env();
    StreamColours colours;
    colours.out = use_colour(env, ::isatty(STDOUT_FILENO) == 1);
    colours.err = use_colour(env, ::isatty(STDERR_FILENO) == 1);

    std::variant<Cli, CliExit> reading = read_command_line(args, colours);
    if (Cli* ready = std::get_if<Cli>(&reading)) {
      cli = std::move(*ready);
    } else {
      const CliExit& done = std::get<CliExit>(reading);
      write_stream(stdout, done.out);
      write_stream(stderr, done.err);
      exit_status = done.status;
    }
  }
  // Help, version and usage errors end the run here, once everything above is freed.
  if (!cli) std::exit(exit_status);
  // Only the program prepares the heap (tests and fuzzers that run a subcommand in their
  // own process leave it as it is), once, before the subcommand reads its first file.
  prepare_heap_for_input(input_bytes(cli->command));
  return run_command(cli->command);
}

}  // namespace lorvane::cli
