/*
 * Tests of template lookup, the built-in templates and template filling. The built-ins are pinned
 * in size, line count, line endings and placeholder counts. The lookup tests run in a fresh
 * temporary directory, writing the SIDECAR files each case needs, and check the fallback from
 * configured path to default path to built-in text, the code_block paths, the whole set and the
 * CSS blocks. The fill tests drive FillRope through the `fill` helper, which also compares every
 * result with the reference fill.
 */
#include "render/templates.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "render/fill.hpp"
#include "render/test_util.hpp"
#include "render/testing/reference.hpp"

namespace lorvane::render {
namespace {

using reference::Placeholder;

/// The renderer's fill, checked against the literal reference on the way.
std::string fill(std::string_view text, const std::vector<Placeholder>& pairs) {
  // The rope is reset to the template and given each pair in order; each pair replaces all its
  // occurrences in the text as it stands after the earlier pairs.
  FillRope rope;
  rope.reset(text);
  for (const auto& [placeholder, value] : pairs) rope.replace(placeholder, value);
  std::string filled = rope.text();
  // Every result is also compared with the reference fill, so each case below checks both.
  EXPECT_EQ(filled, *reference::fill_template(text, pairs));
  return filled;
}

using testing::count_of;

// Pins each built-in's byte size, its line count, that only base ends in a line feed, that no
// carriage return, tab or space before a line feed appears, and how often each placeholder
// appears. Names a template lacks are expected zero times, so a change to any built-in text shows
// up here.
TEST(BuiltinTemplatesTest, SizesLinesAndPlaceholders) {
  struct Builtin {
    const char* name;
    std::string_view text;
    std::size_t bytes;
    std::size_t lines;
    std::vector<std::pair<std::string_view, std::size_t>> placeholders;
  };
  const Builtin builtins[] = {
      {"base",
       kBuiltinBase,
       305,
       18,
       {{"{TITLE}", 1},
        {"{CSS_RESET}", 1},
        {"{CSS_VARIABLES}", 1},
        {"{CSS_LAYOUT}", 1},
        {"{CSS_BLOCKS}", 1},
        {"{CSS_HEADER}", 1},
        {"{CSS_COVER}", 1},
        {"{HEADER}", 1},
        {"{BODY}", 1},
        {"{COVER}", 0},
        {"{SCRIPTS}", 0}}},
      {"layout",
       kBuiltinLayout,
       297,
       14,
       {{"{OUTLINE_TITLE}", 1}, {"{OUTLINE}", 1}, {"{CONTENT}", 1}, {"{BODY}", 0}}},
      {"header",
       kBuiltinHeader,
       372,
       10,
       {{"{HEADER_SVG_SRC}", 1},
        {"{HEADER_LEFT}", 1},
        {"{HEADER_CENTER}", 1},
        {"{HEADER_RIGHT}", 1}}},
      {"section",
       kBuiltinSection,
       265,
       9,
       {{"{LEVEL}", 1},
        {"{ANCHOR}", 1},
        {"{HLEVEL}", 2},
        {"{SECNUM}", 1},
        {"{TITLE}", 1},
        {"{CONTENT}", 1}}},
      {"paragraph", kBuiltinParagraph, 35, 1, {{"{TEXT}", 1}}},
      {"list", kBuiltinList, 54, 3, {{"{TAG}", 2}, {"{LIST_CLASS}", 1}, {"{ITEMS}", 1}}},
      {"figure",
       kBuiltinFigure,
       117,
       4,
       {{"{SRC}", 1}, {"{ALT}", 1}, {"{WIDTH_ATTR}", 1}, {"{CAPTION}", 1}}},
      {"code_block",
       kBuiltinCodeBlock,
       135,
       4,
       {{"{CAPTION}", 1}, {"{LANGUAGE}", 1}, {"{CONTENT}", 1}, {"{CODE}", 0}}},
      {"admonition",
       kBuiltinAdmonition,
       163,
       4,
       {{"{LEVEL}", 1}, {"{TITLE}", 1}, {"{CONTENT}", 1}}},
      {"table", kBuiltinTable, 96, 6, {{"{CAPTION}", 1}, {"{TABLE}", 1}, {"{DATA_SOURCE}", 0}}},
  };
  for (const Builtin& b : builtins) {
    SCOPED_TRACE(b.name);
    EXPECT_EQ(b.text.size(), b.bytes);
    // Only base ends with a line feed; the others end right after their last character.
    const bool ends_with_lf = b.text.ends_with('\n');
    EXPECT_EQ(ends_with_lf, std::string_view(b.name) == "base");
    // Lines are counted as line feeds plus one for a last line without one: base has 18 line feeds
    // and 18 lines, paragraph has none and one line.
    EXPECT_EQ(count_of(b.text, "\n") + (ends_with_lf ? 0 : 1), b.lines);
    EXPECT_EQ(b.text.find_first_of("\r\t"), std::string_view::npos);
    EXPECT_EQ(count_of(b.text, " \n"), 0u);
    for (const auto& [placeholder, count] : b.placeholders)
      EXPECT_EQ(count_of(b.text, placeholder), count) << placeholder;
  }
  // The one empty line of the layout sits between the aside and the main element.
  EXPECT_NE(kBuiltinLayout.find("</aside>\n\n    <main"), std::string_view::npos);
  EXPECT_EQ(kBuiltinParagraph, "<p class=\"lrv-paragraph\">{TEXT}</p>");
}

// builtin_template_set is expected to put each built-in text in its matching field.
TEST(BuiltinTemplatesTest, SetOrder) {
  const TemplateSet set = builtin_template_set();
  EXPECT_EQ(set.base, kBuiltinBase);
  EXPECT_EQ(set.layout, kBuiltinLayout);
  EXPECT_EQ(set.header, kBuiltinHeader);
  EXPECT_EQ(set.section, kBuiltinSection);
  EXPECT_EQ(set.paragraph, kBuiltinParagraph);
  EXPECT_EQ(set.list, kBuiltinList);
  EXPECT_EQ(set.figure, kBuiltinFigure);
  EXPECT_EQ(set.code_block, kBuiltinCodeBlock);
  EXPECT_EQ(set.admonition, kBuiltinAdmonition);
  EXPECT_EQ(set.table, kBuiltinTable);
}

// Runs each test in a fresh temporary work directory, made current for the test and left
// again (the previous directory restored) afterwards, as the build does around a render.
class TemplateLookupTest : public ::testing::Test {
 protected:
  // The directory name joins the process id and the test name, so concurrent test processes and
  // tests do not share a directory; remove_all first clears any directory left by an earlier run.
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("lorvane-templates-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_ / "SIDECAR" / "templates");
    std::filesystem::create_directories(dir_ / "SIDECAR" / "css");
    // Made current so the relative SIDECAR paths used by the lookups and by `write` resolve inside
    // the temporary directory.
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The old directory is restored before the temporary one is removed, so the process never
    // keeps a deleted directory as its current one.
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  // Creates missing parent directories and writes in binary mode, so bytes such as CRLF or a byte
  // order mark reach the file unchanged.
  static void write(const std::string& path, const std::string& bytes) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent);
    std::ofstream(path, std::ios::binary) << bytes;
  }
  std::filesystem::path previous_;
  std::filesystem::path dir_;
};

// The fixed default path handed to load_template for the section template throughout these tests.
constexpr const char* kDefaultSection = "SIDECAR/templates/section.html";

TEST_F(TemplateLookupTest, ConfiguredThenDefaultThenBuiltin) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // path, bytes
    std::string configured;
    std::string want;
  };
  const std::string builtin(kBuiltinSection);
  // An empty configured path, a directory, the default path itself, or a file with invalid text
  // each fall through to the next candidate; a readable empty file is used as an empty template.
  const std::vector<Case> cases = {
      {"neither file", {}, "custom/section.html", builtin},
      {"configured path missing, default present",
       {{kDefaultSection, "default"}},
       "custom/section.html",
       "default"},
      {"configured file wins",
       {{kDefaultSection, "default"}, {"custom/section.html", "mine"}},
       "custom/section.html",
       "mine"},
      {"configured is the default path",
       {{kDefaultSection, "default"}},
       kDefaultSection,
       "default"},
      {"empty configured path", {{kDefaultSection, "default"}}, "", "default"},
      {"empty file gives an empty template",
       {{kDefaultSection, "default"}, {"empty.html", ""}},
       "empty.html",
       ""},
      {"empty default file", {{kDefaultSection, ""}}, "missing.html", ""},
      {"invalid UTF-8 falls back to the default",
       {{kDefaultSection, "default"}, {"bad.html", "<p>\xC3\x28</p>"}},
       "bad.html",
       "default"},
      {"invalid UTF-8 default falls back to the built-in text",
       {{kDefaultSection, "\xFF"}},
       "missing.html",
       builtin},
      {"a directory falls back", {{kDefaultSection, "default"}}, "SIDECAR/templates", "default"},
      {"a file without placeholders is used as it is",
       {{"plain.html", "\xEF\xBB\xBFplain\r\n"}},
       "plain.html",
       "\xEF\xBB\xBFplain\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one directory, so the previous case's files are removed and the templates
    // directory remade before this case writes its own.
    std::filesystem::remove_all("SIDECAR");
    std::filesystem::remove_all("custom");
    for (const char* name : {"empty.html", "bad.html", "plain.html"}) std::filesystem::remove(name);
    std::filesystem::create_directories("SIDECAR/templates");
    for (const auto& [path, bytes] : c.files) write(path, bytes);
    EXPECT_EQ(load_template(c.configured, kDefaultSection, kBuiltinSection, testing::UnboundedReader()), c.want);
  }
}

// A named pipe or a device must not block or flood the render: only regular files count.
TEST_F(TemplateLookupTest, PipesAndDevicesFallBack) {
  write(kDefaultSection, "default");
  // A named pipe with no writer and /dev/zero, which never ends, both fall back to the default,
  // and load_css gives empty text for the pipe.
  ASSERT_EQ(::mkfifo("pipe.html", 0600), 0);
  EXPECT_EQ(load_template("pipe.html", kDefaultSection, kBuiltinSection, testing::UnboundedReader()), "default");
  EXPECT_EQ(load_template("/dev/zero", kDefaultSection, kBuiltinSection, testing::UnboundedReader()), "default");
  EXPECT_EQ(load_css("pipe.html", testing::UnboundedReader()), "");
}

// A file that reports size 0 and holds more (as /proc files do) is read only as far as the
// budget can still pay; past that it falls back like an unreadable one. What is read is
// counted into the budget.
TEST_F(TemplateLookupTest, FilesAreReadOnlyAsFarAsTheBudgetAllows) {
  write(kDefaultSection, "default");
  FillBudget small(10);
  // The reader charges what it reads to `small`, which starts at 10.
  InputReader small_reader(small);
  EXPECT_EQ(load_template("/proc/self/status", kDefaultSection, kBuiltinSection, small_reader),
            "default");
  EXPECT_EQ(load_css("/proc/self/status", small_reader), "");
  // Only the 7-byte "default" template was read. The remaining budget is expected to grow by
  // kFillBudgetFactor for each byte read, and the refused /proc reads add nothing.
  EXPECT_EQ(small.remaining(), 10 + kFillBudgetFactor * 7);

  FillBudget roomy(1 << 20);
  InputReader roomy_reader(roomy);
  const std::string status =
      load_template("/proc/self/status", kDefaultSection, kBuiltinSection, roomy_reader);
  // With 1 MiB the whole status file is read; it starts with its Name line, and its full size is
  // credited the same way.
  EXPECT_EQ(status.rfind("Name:", 0), 0u);
  EXPECT_EQ(roomy.remaining(), (1 << 20) + kFillBudgetFactor * status.size());
}

// A missing configured path falls back to the default path given to load_template, even when a
// file with a similar name sits beside it.
TEST_F(TemplateLookupTest, DefaultPathIsTheFixedOne) {
  write(kDefaultSection, "default");
  write("SIDECAR/templates/other.html", "other");
  // The default of the table is tried, not anything derived from the configured path.
  EXPECT_EQ(load_template("SIDECAR/templates/sec.html", kDefaultSection, kBuiltinSection, testing::UnboundedReader()),
            "default");
}

// Covers the order configured path, code_block.html, code-block.html, built-in. A configured path
// equal to code_block.html is read once. An empty configured path with only an empty hyphenated
// file gives an empty template.
TEST_F(TemplateLookupTest, CodeBlockFallbacks) {
  const std::string underscore = "SIDECAR/templates/code_block.html";
  const std::string hyphen = "SIDECAR/templates/code-block.html";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::string configured;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"no file", {}, underscore, std::string(kBuiltinCodeBlock)},
      {"hyphenated file only", {{hyphen, "hyphen"}}, underscore, "hyphen"},
      {"hyphenated file only, other configured path", {{hyphen, "hyphen"}}, "cb.html", "hyphen"},
      {"both: the underscore file wins",
       {{hyphen, "hyphen"}, {underscore, "underscore"}},
       "cb.html",
       "underscore"},
      {"configured file wins over both",
       {{hyphen, "hyphen"}, {underscore, "underscore"}, {"cb.html", "mine"}},
       "cb.html",
       "mine"},
      {"invalid underscore file: the hyphenated one",
       {{underscore, "\xFE"}, {hyphen, "hyphen"}},
       underscore,
       "hyphen"},
      {"empty hyphenated file", {{hyphen, ""}}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all("SIDECAR");
    std::filesystem::remove("cb.html");
    std::filesystem::create_directories("SIDECAR/templates");
    for (const auto& [path, bytes] : c.files) write(path, bytes);
    EXPECT_EQ(load_code_block_template(c.configured, testing::UnboundedReader()), c.want);
  }
}

TEST_F(TemplateLookupTest, WholeSet) {
  // With no SIDECAR directory every template comes from its built-in text.
  std::filesystem::remove_all("SIDECAR");
  EXPECT_EQ(load_template_set(RenderSettings{}, testing::UnboundedReader()).section, kBuiltinSection);
  const TemplateSet builtin = builtin_template_set();
  const TemplateSet loaded = load_template_set(RenderSettings{}, testing::UnboundedReader());
  EXPECT_EQ(loaded.base, builtin.base);
  EXPECT_EQ(loaded.table, builtin.table);
  EXPECT_EQ(loaded.code_block, builtin.code_block);

  // Each template from its own configured path, and the default files where the
  // configured ones are missing.
  RenderSettings settings;
  // Pointers to the ten path members, in the TemplateSet field order, so each can be set in one
  // loop.
  std::string RenderSettings::*paths[] = {
      &RenderSettings::template_base,       &RenderSettings::template_layout,
      &RenderSettings::template_header,     &RenderSettings::template_section,
      &RenderSettings::template_paragraph,  &RenderSettings::template_list,
      &RenderSettings::template_figure,     &RenderSettings::template_code_block,
      &RenderSettings::template_admonition, &RenderSettings::template_table};
  const char* names[] = {"base", "layout", "header",     "section",    "paragraph",
                         "list", "figure", "code_block", "admonition", "table"};
  for (int i = 0; i < 10; ++i) {
    settings.*paths[i] = std::string("mine/") + names[i];
    write(std::string("mine/") + names[i], std::string("configured ") + names[i]);
    // The default files are named after the fields, which match the default paths, code_block.html
    // included.
    write(std::string("SIDECAR/templates/") + names[i] + ".html",
          std::string("default ") + names[i]);
  }
  TemplateSet set = load_template_set(settings, testing::UnboundedReader());
  // The pointers address members of `set`, so they stay valid and read the new values after `set`
  // is assigned again below.
  const std::string* got[] = {&set.base,       &set.layout, &set.header, &set.section,
                              &set.paragraph,  &set.list,   &set.figure, &set.code_block,
                              &set.admonition, &set.table};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(*got[i], std::string("configured ") + names[i]);

  // Removing the configured files sends every template to its default file.
  std::filesystem::remove_all("mine");
  set = load_template_set(settings, testing::UnboundedReader());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(*got[i], std::string("default ") + names[i]);
}

// The file text is wrapped as it is, CRLF kept, and an empty file still gets the tags. A missing
// file, the bad file, a directory and an empty path give empty text.
TEST_F(TemplateLookupTest, CssStyleBlocks) {
  write("SIDECAR/css/reset.css", "* { margin: 0; }\r\n");
  write("SIDECAR/css/empty.css", "");
  write("SIDECAR/css/bad.css", "a { content: \"\xC0\xAF\"; }");
  EXPECT_EQ(load_css("SIDECAR/css/reset.css", testing::UnboundedReader()), "<style>\n* { margin: 0; }\r\n\n</style>");
  EXPECT_EQ(load_css("SIDECAR/css/empty.css", testing::UnboundedReader()), "<style>\n\n</style>");
  EXPECT_EQ(load_css("SIDECAR/css/missing.css", testing::UnboundedReader()), "");
  EXPECT_EQ(load_css("SIDECAR/css/bad.css", testing::UnboundedReader()), "");
  EXPECT_EQ(load_css("SIDECAR/css", testing::UnboundedReader()), "");
  EXPECT_EQ(load_css("", testing::UnboundedReader()), "");
}

// Each case pins an order rule. Pairs run in list order over the whole text, so a value is
// searched by later pairs but not by its own or earlier ones. Matches are found left to right
// without overlap. A replacement may join with neighboring text into a placeholder for a later
// pair, and an empty placeholder does nothing.
TEST(FillTemplateTest, Order) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Placeholder> pairs;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"every occurrence", "<h{HLEVEL}>x</h{HLEVEL}>", {{"{HLEVEL}", "2"}}, "<h2>x</h2>"},
      {"an earlier value holding a later placeholder gets its value",
       "[{X}]",
       {{"{X}", "a{Y}b"}, {"{Y}", "y"}},
       "[ayb]"},
      {"a later value holding an earlier placeholder keeps it",
       "[{X}|{Y}]",
       {{"{X}", "x"}, {"{Y}", "{X}"}},
       "[x|{X}]"},
      {"a value holding its own placeholder keeps it",
       "{X}-{X}",
       {{"{X}", "<{X}>"}},
       "<{X}>-<{X}>"},
      {"the reset block reaches a body, a title in it stays",
       "<title>{TITLE}</title>{CSS_RESET}{BODY}",
       {{"{TITLE}", "T"}, {"{BODY}", "{TITLE}{CSS_RESET}"}, {"{CSS_RESET}", "<style/>"}},
       "<title>T</title><style/>{TITLE}<style/>"},
      {"missing placeholder is a no-op; unnamed ones stay", "a {B} c", {{"{Z}", "z"}}, "a {B} c"},
      {"values are not escaped", "{V}", {{"{V}", "<b>&amp;\"'</b>"}}, "<b>&amp;\"'</b>"},
      {"case-sensitive", "{title}{Title}{TITLE}", {{"{TITLE}", "t"}}, "{title}{Title}t"},
      {"braces around a placeholder", "{{A}}", {{"{A}", "v"}}, "{v}"},
      {"left to right, not overlapping", "aaaa a", {{"aa", "b"}}, "bb a"},
      {"overlap: the first occurrence wins", "aaa", {{"aa", "X"}}, "Xa"},
      {"an empty value removes", "x{SCRIPTS}y", {{"{SCRIPTS}", ""}}, "xy"},
      {"replacements form a new placeholder for a later pair",
       "{A}B}",
       {{"{A}", "{A"}, {"{AB}", "!"}},
       "!"},
      {"only placeholders", "{A}{B}{A}", {{"{A}", "1"}, {"{B}", "2"}}, "121"},
      {"empty template", "", {{"{A}", "1"}}, ""},
      {"no pairs", "{A}", {}, "{A}"},
      {"an empty placeholder is ignored", "abc", {{"", "x"}}, "abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(fill(c.text, c.pairs), c.want);
  }
}

// Each of the 200,000 {A} placeholders becomes xy, and {B}, which is absent, leaves the text
// alone.
TEST(FillTemplateTest, LargeInputs) {
  // A template of placeholders only, and a large value carried through many pairs.
  std::string text;
  for (int i = 0; i < 200'000; ++i) text += "{A}";
  std::string want;
  for (int i = 0; i < 200'000; ++i) want += "xy";
  EXPECT_EQ(fill(text, {{"{A}", "xy"}, {"{B}", "z"}}), want);
  const std::string big(10'000'000, 'v');
  const std::string page = fill(
      kBuiltinBase, {{"{TITLE}", "t"}, {"{BODY}", big}, {"{CSS_RESET}", ""}, {"{SCRIPTS}", ""}});
  // Size trace: {TITLE} (7 bytes) becomes 1 byte, {BODY} (6) becomes the 10,000,000-byte value,
  // and {CSS_RESET} (11) becomes empty. {SCRIPTS} is absent from base, so it changes nothing.
  EXPECT_EQ(page.size(), kBuiltinBase.size() - 7 + 1 - 6 + big.size() - 11);
}

}  // namespace
}  // namespace lorvane::render
