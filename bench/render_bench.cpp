// Render throughput and memory: a 50 MB TEXT source (text_gen.hpp) as a document tree,
// rendered with the built-in templates and with the sample project's templates and CSS.
// Reports MB/s of TEXT input for the render alone and the render's peak memory beyond
// the tree, as a multiple of the input size. Also times hostile documents.
//
//   render_bench [MEGABYTES] [main]     ("main": skip the hostile documents)

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "bench_util.hpp"
#include "parser/document.hpp"
#include "parser/text_parser.hpp"
#include "render/page.hpp"
#include "render/templates.hpp"
#include "text_gen.hpp"

namespace {

using namespace lorvane;
using parser::Node;
using parser::NodeList;

/// A temporary directory made current for the duration of one measurement.
class WorkDir {
 public:
  WorkDir() {
    dir_ = std::filesystem::temp_directory_path() /
           ("lorvane-render-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    previous_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  ~WorkDir() {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  const std::filesystem::path& path() const { return dir_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path previous_;
};

/// The sample project's SIDECAR folder (its templates and CSS are used), as `init` writes it.
std::filesystem::path sample_sidecar() {
  return std::filesystem::path(__FILE__).parent_path().parent_path() / "src/cli/sample/SIDECAR";
}

void measure(const char* name, const parser::Document& document, std::size_t input_bytes,
             const std::filesystem::path& sidecar) {
  WorkDir work;
  if (!sidecar.empty()) {
    std::filesystem::create_directories(work.path() / "SIDECAR");
    for (const char* part : {"templates", "css"})
      std::filesystem::copy(sidecar / part, work.path() / "SIDECAR" / part,
                            std::filesystem::copy_options::recursive);
  }
  std::size_t page_bytes = 0;
  const std::size_t before = bench::current_rss();
  bench::reset_peak_rss();
  {
    const std::string page = render::render_document_html(document);
    page_bytes = page.size();
  }
  const std::size_t peak = bench::peak_rss() - before;
  const double seconds = bench::best_of(3, [&] {
    const std::string page = render::render_document_html(document);
    if (page.size() != page_bytes) std::abort();
  });
  std::printf(
      "%-32s %7.1f MB/s %6.3f s  page %6.1f MB  peak %6.1f MB = %5.2fx input (%5.1f MB beyond the "
      "page)\n",
      name, bench::mb(input_bytes) / seconds, seconds, bench::mb(page_bytes), bench::mb(peak),
      static_cast<double>(peak) / static_cast<double>(input_bytes),
      peak > page_bytes ? bench::mb(peak - page_bytes) : 0.0);
}

Node paragraph(std::string text) { return parser::ParagraphNode{std::move(text), "p"}; }

parser::Document one_section(NodeList children) {
  parser::Document d;
  d.title = "Hostile";
  parser::SectionNode s;
  s.number = "1.";
  s.title = "Only";
  s.level = 1;
  s.node_id = "sec-1";
  s.children = std::move(children);
  d.children.push_back(std::move(s));
  return d;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t megabytes = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 50;
  const std::string source = bench::generate_text_source(megabytes * 1000 * 1000);
  Result<parser::Document> parsed = parser::parse_text_document(source);
  if (!parsed) {
    std::fprintf(stderr, "cannot parse the generated source: %s\n", parsed.error().message().c_str());
    return 1;
  }
  const parser::Document document = std::move(parsed).value();
  std::printf("TEXT source %.1f MB, %zu sections\n", bench::mb(source.size()),
              document.children.size());

  measure("built-in templates", document, source.size(), {});
  const std::filesystem::path sample = sample_sidecar();
  if (sample.empty())
    std::printf("sample templates not found\n");
  else
    measure("sample templates and CSS", document, source.size(), sample);

  if (argc > 2 && std::string_view(argv[2]) == "main") return 0;
  // Hostile shapes, each about the size of the source.
  const std::size_t n = source.size();
  measure("one paragraph of the whole size", one_section({paragraph(std::string(n, 'a'))}), n, {});
  {
    std::string braces;
    braces.reserve(n);
    while (braces.size() + 12 < n) braces += "{CSS_RESET} ";
    measure("paragraph full of placeholders", one_section({paragraph(braces)}), n, {});
  }
  {
    parser::TableNode table;
    table.data_source.reserve(n);
    while (table.data_source.size() + 10 < n) table.data_source += "a,b,c,d,e\n";
    measure("one table of the whole size", one_section({std::move(table)}), n, {});
  }
  {
    // Admonitions nested far below the template bound, one short paragraph each.
    Node node = paragraph("leaf");
    std::size_t levels = 0;
    for (; levels < n / 100; ++levels) {
      parser::AdmonitionNode a;
      a.level = "note";
      a.children.push_back(paragraph("a deep paragraph of some forty-six characters."));
      a.children.push_back(std::move(node));
      node = std::move(a);
    }
    std::printf("(%zu nested admonitions)\n", levels);
    measure("deeply nested admonitions", one_section({std::move(node)}), levels * 46, {});
  }
  return 0;
}
