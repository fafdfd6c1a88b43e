#pragma once

#include <variant>

#include "base/error.hpp"
#include "cli/command_line.hpp"

namespace lorvane::cli {

/// Runs the one subcommand of `command`: the parse road, the build driver or the sample
/// project writer. Returns what that subcommand returns.
Status run_command(const CliCommand& command);

/// A run ended by the command line itself: help or version output (status 0) or a usage
/// error (status 2), already printed.
struct CommandLineExit {
  int status = 0;
};

/// How a run ends: the subcommand's outcome, for the process entry to report, or the
/// exit status of a run the command line ended.
using RunOutcome = std::variant<Status, CommandLineExit>;

/// The program: reads the process arguments and runs the subcommand they name. Help,
/// version output and usage errors are printed here; the process entry ends the process
/// with the status returned.
RunOutcome run_cli(int argc, const char* const* argv);

}  // namespace lorvane::cli
