/*
 * Entry point of the command-line tool. It copies the arguments after the program name, decides
 * colour for each stream and passes both to read_command_line. That call yields either a command,
 * which run_command dispatches by its type, or an exit whose text is written and whose status is
 * returned.
 */
#include "cli/cli.hpp"

#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/build_driver.hpp"
#include "cli/colour.hpp"
#include "cli/init.hpp"
#include "cli/parse_command.hpp"

namespace lorvane::cli {
namespace {

// Writes all of `text` to `stream`; a failure (a closed stream, a full disk) is ignored,
// as nothing better can be done about it.
void write_stream(std::FILE* stream, const std::string& text) {
  if (text.empty()) return;
  // A short write skips the flush, since there is nowhere left to report it.
  if (std::fwrite(text.data(), 1, text.size(), stream) != text.size()) return;
  std::fflush(stream);
}

struct Visitor {
  Status operator()(const ParseArgs& args) const { return run_parse(args.input, args.o); }
  Status operator()(const BuildArgs& args) const { return run_build(args); }
  Status operator()(const InitArgs& args) const { return run_init(args.path, args.force); }
};

}  // namespace

Status run_command(const CliCommand& command) { return std::visit(Visitor{}, command); }

RunOutcome run_cli(int argc, const char* const* argv) {
  // Held in an optional so that the parsed Cli outlives the block, which frees the argument copies
  // and the parse result before the command runs.
  std::optional<Cli> cli;
  {
    std::vector<std::string> args;
    if (argc > 1) args.reserve(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);

    const ColourEnv env = read_colour_env();
    StreamColours colours;
    // Colour is decided per stream, so redirecting one stream to a file leaves the other coloured
    // on a terminal.
    colours.out = use_colour(env, ::isatty(STDOUT_FILENO) == 1);
    colours.err = use_colour(env, ::isatty(STDERR_FILENO) == 1);

    std::variant<Cli, CliExit> reading = read_command_line(args, colours);
    if (Cli* ready = std::get_if<Cli>(&reading)) {
      cli = std::move(*ready);
    } else {
      const CliExit& done = std::get<CliExit>(reading);
      write_stream(stdout, done.out);
      write_stream(stderr, done.err);
      return CommandLineExit{done.status};
    }
  }
  return run_command(cli->command);
}

}  // namespace lorvane::cli
