/*
 * Drives `read_command_line` end to end: each test feeds an argument list and checks either the
 * `Cli` command it yields or the status, the two stream texts and the first reported line of the
 * `CliExit`. The helpers unwrap the returned variant and record a failure, instead of throwing,
 * when the other alternative comes back, so one bad case in a table does not end the whole test.
 * The cases follow the parsing steps in order: the marking of "--NAME=" forms, the left-to-right
 * choice of what ends a run, the keepers that hold arguments after "--", suggestions, the long
 * about and colouring.
 */
#include "cli/command_line.hpp"

#include <gtest/gtest.h>

namespace lorvane::cli {
namespace {

// Colours default to a value-initialised `StreamColours`; only the colour test passes explicit
// choices.
std::variant<Cli, CliExit> read(std::vector<std::string> args, StreamColours colours = {}) {
  return read_command_line(args, colours);
}

// An accepted command line is recorded as a non-fatal failure and an empty `CliExit` comes back,
// so the caller's checks fail visibly instead of `std::get` throwing `bad_variant_access`.
CliExit exit_of(std::vector<std::string> args, StreamColours colours = {}) {
  auto reading = read(std::move(args), colours);
  if (!std::holds_alternative<CliExit>(reading)) {
    ADD_FAILURE() << "the command line was accepted";
    return {};
  }
  return std::get<CliExit>(reading);
}

/// Checks that `args` is a usage error (status 2, nothing on standard output) whose report
/// begins with `first_line`.
void expect_usage_error(const std::vector<std::string>& args, const std::string& first_line) {
  // Printing the arguments names the failing case when this helper is called from a loop over a
  // table.
  SCOPED_TRACE(::testing::PrintToString(args));
  const CliExit done = exit_of(args);
  EXPECT_EQ(done.status, 2);
  EXPECT_TRUE(done.out.empty());
  // Only the first line is compared, because the suggestion and usage lines that follow it vary;
  // when there is no newline, `find` returns npos and `substr` keeps the whole text.
  EXPECT_EQ(done.err.substr(0, done.err.find('\n')), first_line) << done.err;
}

// A rejection prints the error text and returns a default `CliCommand`, so the test carries on to
// its own alternative checks.
CliCommand command_of(std::vector<std::string> args) {
  auto reading = read(std::move(args));
  if (!std::holds_alternative<Cli>(reading)) {
    ADD_FAILURE() << "rejected: " << std::get<CliExit>(reading).err;
    return {};
  }
  return std::get<Cli>(reading).command;
}

// "-o" and "--o" are two names of one option, so `value_of(sub, "--o")` finds the value under
// either spelling.
TEST(ReadCommandLine, ParseValues) {
  for (const char* flag : {"-o", "--o"}) {
    SCOPED_TRACE(flag);
    const CliCommand command = command_of({"parse", "in.lrv", flag, "out.json"});
    ASSERT_TRUE(std::holds_alternative<ParseArgs>(command));
    EXPECT_EQ(std::get<ParseArgs>(command).input, "in.lrv");
    EXPECT_EQ(std::get<ParseArgs>(command).o, "out.json");
  }
}

// `value_of` returns the last result, only with the marks removed, so spaces and ".." survive;
// after "--", `classify` treats "-in.lrv" as positional rather than as an unknown short option.
TEST(ReadCommandLine, ValuesAreKeptExactlyAsTyped) {
  // No trimming and no path handling; "--" lets a value begin with a dash.
  const CliCommand command = command_of({"parse", "-o", " ./a/../b ", "--", "-in.lrv"});
  ASSERT_TRUE(std::holds_alternative<ParseArgs>(command));
  EXPECT_EQ(std::get<ParseArgs>(command).input, "-in.lrv");
  EXPECT_EQ(std::get<ParseArgs>(command).o, " ./a/../b ");
  // A "--" after everything is filled ends nothing and is no argument.
  const CliCommand trailing = command_of({"parse", "in.lrv", "-o", "out.json", "--"});
  ASSERT_TRUE(std::holds_alternative<ParseArgs>(trailing));
  EXPECT_EQ(std::get<ParseArgs>(trailing).input, "in.lrv");
}

// An option never given has count 0, so `value_of` yields nullopt; an option given the empty text
// yields "", which the caller can tell apart from nullopt.
TEST(ReadCommandLine, BuildValues) {
  const CliCommand bare = command_of({"build", "project"});
  ASSERT_TRUE(std::holds_alternative<BuildArgs>(bare));
  const BuildArgs& none = std::get<BuildArgs>(bare);
  EXPECT_EQ(none.input, "project");
  EXPECT_EQ(none.sidecar, std::nullopt);
  EXPECT_EQ(none.o, std::nullopt);
  EXPECT_EQ(none.base_json, std::nullopt);
  EXPECT_EQ(none.final_json, std::nullopt);
  EXPECT_FALSE(none.no_strict);

  const CliCommand full =
      command_of({"build", "--no-strict", "in.lrv", "--sidecar", "s.yaml", "--o", "out.html",
                  "--base-json", "b.json", "--final-json", ""});
  ASSERT_TRUE(std::holds_alternative<BuildArgs>(full));
  const BuildArgs& all = std::get<BuildArgs>(full);
  EXPECT_EQ(all.input, "in.lrv");
  EXPECT_EQ(all.sidecar, "s.yaml");
  EXPECT_EQ(all.o, "out.html");
  EXPECT_EQ(all.base_json, "b.json");
  EXPECT_EQ(all.final_json, "");  // given, though empty
  EXPECT_TRUE(all.no_strict);
}

// `flag_of` is true only when the flag was counted and CLI11 reads it as true.
TEST(ReadCommandLine, InitValues) {
  const CliCommand plain = command_of({"init", "demo"});
  ASSERT_TRUE(std::holds_alternative<InitArgs>(plain));
  EXPECT_EQ(std::get<InitArgs>(plain).path, "demo");
  EXPECT_FALSE(std::get<InitArgs>(plain).force);
  const CliCommand forced = command_of({"init", "--force", "demo"});
  ASSERT_TRUE(std::holds_alternative<InitArgs>(forced));
  EXPECT_TRUE(std::get<InitArgs>(forced).force);
}

// `classify` switches to a subcommand only while the reading is still at the root with no
// subcommand reached; inside `parse`, "build" fills INPUT and "help" is taken by -o through
// `skip`.
TEST(ReadCommandLine, SubcommandNamesAsValues) {
  // A file may be called like a subcommand.
  const CliCommand command = command_of({"parse", "build", "-o", "help"});
  ASSERT_TRUE(std::holds_alternative<ParseArgs>(command));
  EXPECT_EQ(std::get<ParseArgs>(command).input, "build");
  EXPECT_EQ(std::get<ParseArgs>(command).o, "help");
}

TEST(ReadCommandLine, StreamsAndStatuses) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int status;
    bool on_out;  // else on err
    std::string first_line;
  };
  // Each row names the stream that must hold the text; the other stream must stay empty. Usage
  // errors have status 2, and so does the bare call, which prints the long root help on standard
  // error.
  const Case cases[] = {
      {"no arguments", {}, 2, false, "Lorvane command line interface"},
      {"--help", {"--help"}, 0, true, "Lorvane command line interface"},
      {"-h", {"-h"}, 0, true, "Lorvane command line interface"},
      {"help", {"help"}, 0, true, "Lorvane command line interface"},
      {"--version", {"--version"}, 0, true, "lorvane-cli 2026.4.19-1030"},
      {"-V", {"-V"}, 0, true, "lorvane-cli 2026.4.19-1030"},
      {"version after a subcommand",
       {"parse", "in", "-o", "x", "--version"},
       2,
       false,
       "error: The following argument was not expected: --version"},
      {"missing -o", {"parse", "in"}, 2, false, "error: --o is required"},
      {"-o without value", {"parse", "in", "-o"}, 2, false, "error: --o: 1 required O missing"},
      {"build without input", {"build"}, 2, false, "error: INPUT is required"},
      {"init without path", {"init"}, 2, false, "error: PATH is required"},
      {"missing subcommand",
       {"--no-strict"},
       2,
       false,
       "error: The following argument was not expected: --no-strict"},
      {"unknown subcommand", {"biuld", "x"}, 2, false, "error: Unknown subcommand: biuld"},
      {"help of an unknown subcommand",
       {"help", "pasre"},
       2,
       false,
       "error: Unknown subcommand: pasre"},
      {"extras in typed order",
       {"parse", "a", "b", "-o", "x", "c", "d"},
       2,
       false,
       "error: The following arguments were not expected: b c d"},
      {"unknown option beats missing one",
       {"parse", "a", "--oo", "x"},
       2,
       false,
       "error: The following arguments were not expected: --oo x"},
      {"invalid UTF-8",
       {"parse", "a\xff", "-o", "x"},
       2,
       false,
       "error: Invalid UTF-8 in argument: a\xEF\xBF\xBD"},
      // After "--" everything is a plain argument, also once the positionals are filled.
      {"version flag after --",
       {"parse", "in", "-o", "x", "--", "-V"},
       2,
       false,
       "error: The following argument was not expected: -V"},
      {"help flag after --",
       {"build", "in", "--", "--help", "x"},
       2,
       false,
       "error: The following arguments were not expected: --help x"},
      {"help topic then --",
       {"help", "build", "--", "-h"},
       2,
       false,
       "error: The following argument was not expected: -h"},
      {"second --",
       {"parse", "in", "-o", "x", "--", "--"},
       2,
       false,
       "error: The following argument was not expected: --"},
      // A flag takes no value; CLI11 alone would read these as false.
      {"flag given false",
       {"build", "in", "--no-strict=false"},
       2,
       false,
       "error: no-strict was given a disallowed flag override"},
      {"flag given 0",
       {"init", "demo", "--force=0"},
       2,
       false,
       "error: force was given a disallowed flag override"},
      {"help flag given a value",
       {"--help=1"},
       2,
       false,
       "error: help was given a disallowed flag override"},
      {"version flag given a value",
       {"--version=1"},
       2,
       false,
       "error: version was given a disallowed flag override"},
  };
  // `SCOPED_TRACE` labels each row with its name, so a failure points to the row that failed.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliExit done = exit_of(c.args);
    EXPECT_EQ(done.status, c.status);
    const std::string& text = c.on_out ? done.out : done.err;
    EXPECT_TRUE((c.on_out ? done.err : done.out).empty());
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line) << text;
  }
}

// `mark_values` appends `kValueMark` to every argument that starts with a flag's "--NAME=", so
// CLI11 meets a value other than "true" or empty and `disable_flag_override` refuses it.
// `classify` rewrites the short forms "-V=" or "-h1" into the long spelling for the same refusal.
TEST(ReadCommandLine, FlagsTakeNoValue) {
  // CLI11 alone would read an empty value, "{}" or "true" like the bare flag.
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  const std::string no_strict = "error: no-strict was given a disallowed flag override";
  const std::string force = "error: force was given a disallowed flag override";
  const std::string help = "error: help was given a disallowed flag override";
  const std::string version = "error: version was given a disallowed flag override";
  // The prefixes are gathered from the root and all subcommands together, so "--force=" is marked
  // inside `parse` too. CLI11 then reports it as unexpected, and `unmarked` strips the mark from
  // the message, which shows the argument as typed.
  const Case cases[] = {
      {{"build", "in", "--no-strict="}, no_strict},
      {{"build", "in", "--no-strict=true"}, no_strict},
      {{"build", "--no-strict=true", "in", "-o", "x"}, no_strict},
      {{"init", "--force=", "demo"}, force},
      {{"init", "demo", "--force=true"}, force},
      {{"init", "demo", "--force={}"}, force},
      {{"init", "demo", "--force=yes"}, force},
      {{"--help="}, help},
      {{"--help=true"}, help},
      {{"build", "in", "--help="}, help},
      {{"build", "in", "--help=0"}, help},
      {{"init", "--help=1", "demo"}, help},
      {{"help", "--help=true"}, help},
      {{"--version="}, version},
      {{"--version=true"}, version},
      // The short spellings too: what follows the flag in its argument, unless a letter
      // (the next flag), is a value given to it.
      {{"-V="}, version},
      {{"-V1"}, version},
      {{"-V=true"}, version},
      {{"-h="}, help},
      {{"-h1"}, help},
      {{"parse", "-h=1"}, help},
      {{"init", "demo", "-h="}, help},
      // Where no such flag is defined the argument is unexpected, shown as typed.
      {{"parse", "in", "-o", "x", "--force="},
       "error: The following argument was not expected: --force="},
      {{"parse", "in", "-o", "x", "--version=true"},
       "error: The following argument was not expected: --version=true"},
      {{"--no-strict=", "build", "in"},
       "error: The following argument was not expected: --no-strict="},
      {{"parse", "in", "-o", "x", "--", "--force=true"},
       "error: The following argument was not expected: --force=true"},
      {{"help", "--", "--force="}, "error: Unknown subcommand: --force="},
  };
  // After "help --", "--force=" fills the help topic; `value_of` unmarks it, and `command_of`
  // reports an unknown subcommand.
  for (const Case& c : cases) expect_usage_error(c.args, c.first_line);
}

// Arguments are read left to right, and the first that ends the run decides: a help or
// version flag prints, an unrecognised option or a flag given a value is a usage error,
// whatever follows.
TEST(ReadCommandLine, FirstArgumentThatEndsTheRunDecides) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_line;  // of standard output for status 0, of standard error else
  };
  const std::string version = "lorvane-cli 2026.4.19-1030";
  const std::string root_help = "Lorvane command line interface";
  const std::string build_help = "Build HTML from TEXT input, optionally via SIDECAR injection";
  const std::string bogus = "error: The following argument was not expected: --bogus";
  // Trace of "--bogus -V": `classify` returns kError, `failed` is set and "--bogus" is kept; the
  // later "-V" is left out. With "-V --bogus", `order_endings` returns ["-V"] at once. In "-hV",
  // 'h' is followed by the letter 'V', so no value is given and 'h' decides first.
  const Case cases[] = {
      {{"--bogus", "-V"}, 2, bogus},
      {{"--bogus", "--help"}, 2, bogus},
      {{"--bogus", "-h"}, 2, bogus},
      {{"--bogus", "-V="}, 2, bogus},
      {{"-V", "--bogus"}, 0, version},
      {{"-V", "--version="}, 0, version},
      {{"build", "doc.lrv", "-h", "--bogus"}, 0, build_help},
      {{"build", "doc.lrv", "-h", "--no-strict="}, 0, build_help},
      {{"build", "doc.lrv", "--no-strict=", "-h"}, 2,
       "error: no-strict was given a disallowed flag override"},
      {{"build", "doc.lrv", "--bogus", "-h"}, 2, bogus},
      {{"init", "x", "-xh"}, 2, "error: The following argument was not expected: -xh"},
      // A group of short flags is read flag by flag.
      {{"-Vx"}, 0, version},
      {{"-hV"}, 0, root_help},
      {{"-Vh"}, 0, version},
      {{"build", "-ho", "x"}, 0, build_help},
      // A value is no flag: "-o -h" gives -o the value "-h".
      {{"parse", "-o", "-h"}, 2, "error: INPUT is required"},
      {{"build", "x", "--", "-h"}, 2, "error: The following argument was not expected: -h"},
  };
  // Status 0 means the first line is read from standard output; any other status means it is read
  // from standard error.
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CliExit done = exit_of(c.args);
    EXPECT_EQ(done.status, c.status);
    const std::string& text = c.status == 0 ? done.out : done.err;
    EXPECT_TRUE((c.status == 0 ? done.err : done.out).empty());
    EXPECT_EQ(text.substr(0, text.find('\n')), c.first_line) << text;
  }
  // A negative number is a value, not an unrecognised option.
  const CliCommand number = command_of({"parse", "-5", "-o", "x"});
  ASSERT_TRUE(std::holds_alternative<ParseArgs>(number));
  EXPECT_EQ(std::get<ParseArgs>(number).input, "-5");
}

// These values are marked as well, since each starts with a flag's "--NAME="; CLI11 still assigns
// them to the option or the positional, and `value_of` removes the mark.
TEST(ReadCommandLine, FlagLikeValuesAreKeptAsTyped) {
  // An option's value, or a positional after "--", may look like a flag with a value.
  const CliCommand sidecar = command_of({"build", "in", "--sidecar", "--force=true"});
  ASSERT_TRUE(std::holds_alternative<BuildArgs>(sidecar));
  EXPECT_EQ(std::get<BuildArgs>(sidecar).sidecar, "--force=true");
  EXPECT_FALSE(std::get<BuildArgs>(sidecar).no_strict);
  const CliCommand output = command_of({"parse", "in", "-o", "--no-strict="});
  ASSERT_TRUE(std::holds_alternative<ParseArgs>(output));
  EXPECT_EQ(std::get<ParseArgs>(output).o, "--no-strict=");
  const CliCommand path = command_of({"init", "--force", "--", "--force="});
  ASSERT_TRUE(std::holds_alternative<InitArgs>(path));
  EXPECT_EQ(std::get<InitArgs>(path).path, "--force=");
  EXPECT_TRUE(std::get<InitArgs>(path).force);
  const CliCommand input = command_of({"build", "-o", "x", "--", "--help=1"});
  ASSERT_TRUE(std::holds_alternative<BuildArgs>(input));
  EXPECT_EQ(std::get<BuildArgs>(input).input, "--help=1");
}

// An argument that is exactly an option's "--NAME=" is marked, so CLI11 takes the mark as the
// value; `value_of` erases it, leaving "", and the next argument stays free.
TEST(ReadCommandLine, EmptyValueAfterEquals) {
  // "--NAME=" gives the option the empty text; the next argument is not its value.
  const CliCommand parse = command_of({"parse", "in.lrv", "--o="});
  ASSERT_TRUE(std::holds_alternative<ParseArgs>(parse));
  EXPECT_EQ(std::get<ParseArgs>(parse).o, "");

  const CliCommand build = command_of({"build", "--sidecar=", "in.lrv", "--o=", "--base-json=",
                                       "--final-json=", "--no-strict"});
  ASSERT_TRUE(std::holds_alternative<BuildArgs>(build));
  const BuildArgs& all = std::get<BuildArgs>(build);
  EXPECT_EQ(all.input, "in.lrv");
  EXPECT_EQ(all.sidecar, "");
  EXPECT_EQ(all.o, "");
  EXPECT_EQ(all.base_json, "");
  EXPECT_EQ(all.final_json, "");
  EXPECT_TRUE(all.no_strict);
  // An option after it is not taken as its value.
  const CliCommand next = command_of({"build", "in.lrv", "--sidecar=", "-o", "x.html"});
  ASSERT_TRUE(std::holds_alternative<BuildArgs>(next));
  EXPECT_EQ(std::get<BuildArgs>(next).sidecar, "");
  EXPECT_EQ(std::get<BuildArgs>(next).o, "x.html");

  // The following argument is then an unexpected extra one, shown as typed.
  struct Case {
    std::vector<std::string> args;
    std::string first_line;
  };
  // Because "--o=" took the mark as its value, the following argument has no slot left;
  // `explain_leftovers` lists it as unexpected.
  const Case cases[] = {
      {{"parse", "in.lrv", "--o=", "out.json"},
       "error: The following argument was not expected: out.json"},
      {{"build", "in.lrv", "--o=", "x.html"},
       "error: The following argument was not expected: x.html"},
      {{"build", "in.lrv", "--base-json=", "b.json"},
       "error: The following argument was not expected: b.json"},
      {{"build", "in.lrv", "--final-json=", "f.json"},
       "error: The following argument was not expected: f.json"},
      // Where the subcommand has no such option it is unexpected itself, as typed.
      {{"parse", "in.lrv", "-o", "x", "--sidecar="},
       "error: The following argument was not expected: --sidecar="},
      {{"init", "demo", "--o="}, "error: The following argument was not expected: --o="},
  };
  for (const Case& c : cases) expect_usage_error(c.args, c.first_line);

  // As the value of another option, or after "--", "--o=" is text like any other.
  const CliCommand value = command_of({"build", "in.lrv", "--sidecar", "--o="});
  ASSERT_TRUE(std::holds_alternative<BuildArgs>(value));
  EXPECT_EQ(std::get<BuildArgs>(value).sidecar, "--o=");
  EXPECT_EQ(std::get<BuildArgs>(value).o, std::nullopt);
  const CliCommand input = command_of({"parse", "-o", "x", "--", "--o="});
  ASSERT_TRUE(std::holds_alternative<ParseArgs>(input));
  EXPECT_EQ(std::get<ParseArgs>(input).input, "--o=");
  EXPECT_EQ(std::get<ParseArgs>(input).o, "x");
}

// The suggestion line, when present, is the second line of standard error, between the error line
// and the usage. For an option typed as "--name=value", only the text before '=' is compared with
// the known names.
TEST(ReadCommandLine, Suggestions) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string want;  // the suggestion line, or "" for none
  };
  const Case cases[] = {
      {"subcommand", {"biuld", "x"}, "Did you mean 'build'?"},
      {"help topic", {"help", "pasre"}, "Did you mean 'parse'?"},
      {"long option", {"build", "x", "--sidcar", "s"}, "Did you mean '--sidecar'?"},
      {"long option with value", {"build", "x", "--base_json=b"}, "Did you mean '--base-json'?"},
      {"root option", {"--verison"}, "Did you mean '--version'?"},
      {"nothing close", {"publish"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CliExit done = exit_of(c.args);
    EXPECT_EQ(done.status, 2);
    // `second` is the offset just past the first newline; `line` runs from there to the next
    // newline.
    const std::size_t second = done.err.find('\n') + 1;
    const std::string line = done.err.substr(second, done.err.find('\n', second) - second);
    if (c.want.empty()) {
      EXPECT_EQ(line.rfind("Did you mean", 0), std::string::npos) << done.err;
    } else {
      EXPECT_EQ(line, c.want) << done.err;
    }
  }
}

// `long_about` is returned only by a formatter built for the long form. That happens with "--help"
// (`CallForAllHelp`) and with `help build` (`command_of`); "-h" raises `CallForHelp`, which uses
// the short form.
TEST(ReadCommandLine, LongAboutOnlyWithLongHelp) {
  const std::string paragraph = "2) Project directory mode: lorvane-cli build ./MyProject";
  EXPECT_EQ(exit_of({"build", "-h"}).out.find(paragraph), std::string::npos);
  EXPECT_NE(exit_of({"build", "--help"}).out.find(paragraph), std::string::npos);
  EXPECT_NE(exit_of({"help", "build"}).out.find(paragraph), std::string::npos);
  // The root's list of subcommands shows the short about.
  EXPECT_EQ(exit_of({"--help"}).out.find(paragraph), std::string::npos);
}

// "\x1b[" is the start of the escape sequences behind `kHeadingStyle` and `kErrorStyle`. Help is
// styled by the out choice and errors by the err choice.
TEST(ReadCommandLine, ColourOnlyWhereAsked) {
  const StreamColours out_only{true, false};
  const StreamColours err_only{false, true};
  EXPECT_NE(exit_of({"--help"}, out_only).out.find("\x1b["), std::string::npos);
  EXPECT_EQ(exit_of({"--help"}, err_only).out.find("\x1b["), std::string::npos);
  EXPECT_NE(exit_of({"biuld"}, err_only).err.find("\x1b["), std::string::npos);
  EXPECT_EQ(exit_of({"biuld"}, out_only).err.find("\x1b["), std::string::npos);
  // A bare call prints its help on standard error, so that stream's choice applies.
  EXPECT_NE(exit_of({}, err_only).err.find("\x1b["), std::string::npos);
  EXPECT_EQ(exit_of({}, out_only).err.find("\x1b["), std::string::npos);
  // The version line stays plain.
  EXPECT_EQ(exit_of({"--version"}, out_only).out, "lorvane-cli 2026.4.19-1030\n");
}

}  // namespace
}  // namespace lorvane::cli
