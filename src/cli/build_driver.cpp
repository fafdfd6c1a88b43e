#include "cli/build_driver.hpp"

#include <cstdio>
#include <string_view>

#include "base/file_system.hpp"
#include "base/text.hpp"
#include "cli/error_report.hpp"
#include "cli/outputs.hpp"
#include "cli/platform.hpp"
#include "inject/apply_sidecar.hpp"
#include "parser/text_parser.hpp"
#include "render/page.hpp"

namespace lorvane::cli {
namespace {

Error add_canonicalize_sidecar_context(Error cause, const std::string& typed) {
  return Error::wrap(with_path("failed to canonicalize SIDECAR file: ", typed), std::move(cause));
}
Error add_write_base_json_context(Error cause, const std::string& path) {
  return Error::wrap(with_path("failed to write BASE AST JSON: ", path), std::move(cause));
}
Error add_chdir_context(Error cause, const std::string& path) {
  return Error::wrap(with_path("failed to change working directory to: ", path), std::move(cause));
}
Error add_read_sidecar_context(Error cause, const std::string& path) {
  return Error::wrap(with_path("failed to read SIDECAR file: ", path), std::move(cause));
}
Error add_restore_cwd_context(Error cause, const std::string& path) {
  return Error::wrap(with_path("failed to restore previous working directory: ", path),
                     std::move(cause));
}
Error add_write_final_json_context(Error cause, const std::string& path) {
  return Error::wrap(with_path("failed to write FINAL AST JSON: ", path), std::move(cause));
}
Error add_write_html_context(Error cause, const std::string& path) {
  return Error::wrap(with_path("failed to write output HTML file: ", path), std::move(cause));
}
Error add_getcwd_context(Error cause) {
  return Error::wrap("failed to get current working directory", std::move(cause));
}

Result<BuildPlan> resolve_project_plan(const BuildArgs& args) {
  // A project names its own SIDECAR file, so "--sidecar" is refused first, before the
  // directory is even resolved: the mistake is in the command, whatever the directory holds.
  if (args.sidecar)
    return Error(
        "--sidecar is not allowed in project mode; use the project's SIDECAR/sidecar.yaml "
        "instead.");
  // Every path below is built on the canonical directory, so the work directory and the
  // default output names are the same however the directory was typed (relative, through
  // a link, as ".").
  Result<std::string> project_dir = canonicalize(args.input);
  if (!project_dir)
    return Error::wrap(with_path("failed to canonicalize project directory: ", args.input),
                       std::move(project_dir).error());
  // The real directory's name is the stem of the default output names; the root has none.
  const std::optional<std::string> project_name = last_component(*project_dir);
  if (!project_name || !text::is_valid_utf8(*project_name))
    return Error("invalid project directory name");
  // Only existence is tested; a directory of that name fails when it is read.
  BuildPlan plan;
  plan.input = join_path(*project_dir, "input.lrv");
  if (!path_exists(plan.input))
    return Error(with_path("project mode expects input.lrv in directory: ", *project_dir));
  // A project without a SIDECAR file is built as it is written; its absence is no error.
  const std::string sidecar = join_path(join_path(*project_dir, "SIDECAR"), "sidecar.yaml");
  if (path_exists(sidecar)) plan.sidecar = sidecar;
  // A project writes all three outputs: the typed paths where given (relative to the
  // caller), else the project's name inside the project directory.
  plan.out = args.o ? *args.o : join_path(*project_dir, *project_name + ".html");
  plan.base_json =
      args.base_json ? *args.base_json : join_path(*project_dir, *project_name + ".base_ast.json");
  plan.final_json = args.final_json ? *args.final_json
                                    : join_path(*project_dir, *project_name + ".final_ast.json");
  // The renderer finds the project's SIDECAR/ folder (settings, templates, CSS, images)
  // below the project directory.
  plan.work_dir = *project_dir;
  plan.strict = !args.no_strict;
  return plan;
}

Result<BuildPlan> resolve_file_plan(const BuildArgs& args) {
  // The input is looked at first: without it there is nothing to build, so its absence
  // is reported before anything about the options.
  if (!path_exists(args.input)) return Error(with_path("input file does not exist: ", args.input));
  // Made absolute before the build switches directories, so the switch cannot change
  // which file is read.
  Result<std::string> input = canonicalize(args.input);
  if (!input)
    return Error::wrap(with_path("failed to canonicalize input file: ", args.input),
                       std::move(input).error());
  // Tested before the SIDECAR file is resolved: without "-o" there is nothing to build,
  // whatever "--sidecar" names.
  if (!args.o) return Error("-o/--o is required in file mode");
  BuildPlan plan;
  plan.input = *input;
  // The work directory is the one that holds the SIDECAR/ folder of the SIDECAR file
  // ("P/SIDECAR/sidecar.yaml" gives P), so that its render settings apply; without a
  // SIDECAR file (or with one directly below "/") it is the TEXT file's directory. The
  // SIDECAR path is made absolute here, before any switch, for the same reason as the input.
  plan.work_dir = parent_or_current_dir(plan.input);
  if (args.sidecar) {
    Result<std::string> sidecar = canonicalize(*args.sidecar);
    if (!sidecar)
      return add_canonicalize_sidecar_context(std::move(sidecar).error(), *args.sidecar);
    plan.sidecar = *sidecar;
    if (const auto dir = parent_path(*sidecar)) {
      if (const auto above = parent_path(*dir)) plan.work_dir = *above;
    }
  }
  // The outputs stay as typed: they are written with the caller's directory current, so a
  // relative one is relative to where the command was started. A JSON file is written only
  // when asked for.
  plan.out = *args.o;
  plan.base_json = args.base_json;
  plan.final_json = args.final_json;
  plan.strict = !args.no_strict;
  return plan;
}

// Runs `step` with `work_dir` as the working directory, then makes the previous directory
// current again, whatever `step` gave. The restore decides: when it fails, its error
// replaces whatever `step` gave (a value or an error), since the caller's directory is no
// longer current for the outputs that follow. `step` returns a `Result<T>`.
template <typename Step>
auto in_work_dir(const std::string& work_dir, Step&& step) -> decltype(step()) {
  Result<std::string> previous = current_directory();
  if (!previous) return add_getcwd_context(std::move(previous).error());
  if (Status changed = change_directory(work_dir); !changed)
    return add_chdir_context(std::move(changed).error(), work_dir);
  auto outcome = step();
  if (Status restored = change_directory(*previous); !restored)
    return add_restore_cwd_context(std::move(restored).error(), *previous);
  return outcome;
}

void write_warning(std::string_view line) {
  // Standard error is unbuffered: each warning is out before a later error report.
  std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace

std::string parent_or_current_dir(const std::string& path) {
  return parent_path(path).value_or(".");
}

Result<BuildPlan> resolve_build_plan(const BuildArgs& args) {
  return is_directory(args.input) ? resolve_project_plan(args) : resolve_file_plan(args);
}

Result<std::string> render_in_work_dir(const std::string& work_dir,
                                       const parser::Document& document) {
  return in_work_dir(work_dir, [&]() -> Result<std::string> {
    return render::render_document_html(document);
  });
}

Status run_build_plan(const BuildPlan& plan) {
  // The TEXT source is read and parsed first: a source that breaks a rule writes no file
  // at all. The text is freed as soon as the tree is built.
  parser::Document base;
  {
    Result<std::string> source = fs::read_text_file(plan.input);
    if (!source)
      return Error::wrap(with_path("failed to read input file: ", plan.input),
                         std::move(source).error());
    Result<parser::Document> parsed = parser::parse_text_document(*source);
    if (!parsed) return std::move(parsed).error();
    base = std::move(parsed).value();
  }
  // The BASE JSON is written before the merge, so a failed merge leaves it for a look at
  // what the SIDECAR file was applied to; it is written with the caller's directory
  // current, like every output.
  if (plan.base_json) {
    if (Status written = write_document_json_file(*plan.base_json, base); !written)
      return add_write_base_json_context(std::move(written).error(), *plan.base_json);
  }
  // The FINAL tree is made inside the work directory, as the page is. The SIDECAR path is
  // absolute and the injector reads no file, so the switch changes nothing it computes;
  // a failed switch or restore ends the build before any FINAL output. BASE is not needed
  // after this (its JSON is written), so it is handed over and becomes FINAL instead of
  // being copied.
  const auto make_final = [&]() -> Result<parser::Document> {
    if (!plan.sidecar) return std::move(base);
    Result<std::string> sidecar_text = fs::read_text_file(*plan.sidecar);
    if (!sidecar_text)
      return add_read_sidecar_context(std::move(sidecar_text).error(), *plan.sidecar);
    return inject::apply_sidecar(std::move(base), *sidecar_text, plan.strict, write_warning);
  };
  Result<parser::Document> final_doc = in_work_dir(plan.work_dir, make_final);
  // A failed SIDECAR read or merge ends the build before the FINAL JSON and the page.
  if (!final_doc) return std::move(final_doc).error();
  // The FINAL JSON is written before the render, so a failed render or page write leaves
  // both JSON files.
  if (plan.final_json) {
    if (Status written = write_document_json_file(*plan.final_json, *final_doc); !written)
      return add_write_final_json_context(std::move(written).error(), *plan.final_json);
  }
  // The renderer reads its settings, templates, CSS and images relative to the work
  // directory. The tree is kept, not freed, once the page is made: see `keep_until_exit`.
  Result<std::string> page = render_in_work_dir(plan.work_dir, *final_doc);
  keep_until_exit(std::move(final_doc).value());
  if (!page) return std::move(page).error();
  // The page is written last, with the caller's directory current again.
  if (Status written = fs::write_file(plan.out, *page); !written)
    return add_write_html_context(std::move(written).error(), plan.out);
  return {};
}

Status run_build(const BuildArgs& args) {
  Result<BuildPlan> plan = resolve_build_plan(args);
  if (!plan) return std::move(plan).error();
  return run_build_plan(*plan);
}

}  // namespace lorvane::cli
