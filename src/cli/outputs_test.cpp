/*
 * Checks that write_document_json_file writes exactly the text that parser::document_to_json
 * returns, for a small and a large document, and that a failure carries only the OS error with no
 * causes. Documents are parsed from generated sources, and each test works in its own mkdtemp
 * directory that TearDown removes.
 */
#include "cli/outputs.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "parser/testing/json.hpp"
#include "parser/text_parser.hpp"

namespace lorvane::cli {
namespace {

namespace fs = std::filesystem;

// A source whose JSON text is several of the writer's pieces long: many sections, each
// with a paragraph.
std::string many_sections_source(int sections) {
  std::string source = "Title\n\n Author: a\n Version: v2026.04.19\n";
  // For sections = 2 the loop appends "\n1. Section 1\n\n", "Text of section 1.\n", then the same
  // for 2, so each numbered heading is followed by its own paragraph line.
  for (int i = 1; i <= sections; ++i) {
    source += "\n" + std::to_string(i) + ". Section " + std::to_string(i) + "\n\n";
    source += "Text of section " + std::to_string(i) + ".\n";
  }
  return source;
}

parser::Document parse(const std::string& source) {
  Result<parser::Document> parsed = parser::parse_text_document(source);
  EXPECT_TRUE(parsed.ok());
  // A failed parse becomes a test failure but still returns an empty Document, so no value is
  // taken from a failed Result.
  return parsed ? std::move(parsed).value() : parser::Document{};
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class OutputsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "lorvane-outputs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path dir_;
};

TEST_F(OutputsTest, JsonFileHoldsTheWholeJsonTextAndReplacesALongerFile) {
  struct Case {
    const char* name;
    int sections;
  };
  const Case cases[] = {{"one piece", 1}, {"many pieces", 20'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const parser::Document document = parse(many_sections_source(c.sections));
    const std::string want = parser::document_to_json(document);
    const fs::path path = dir_ / "out.json";
    // The file first holds 100 bytes more than the expected JSON, so any leftover 'x' would show
    // that the write did not truncate.
    std::ofstream(path, std::ios::binary) << std::string(want.size() + 100, 'x');
    ASSERT_TRUE(write_document_json_file(path.string(), document).ok());
    EXPECT_EQ(read_file(path), want);
  }
}

TEST_F(OutputsTest, JsonFileFailureIsTheSystemErrorAlone) {
  const parser::Document document = parse(many_sections_source(1));
  struct Case {
    std::string path;
    std::string message;
  };
  // Both paths fail at open, one for a missing parent directory and one because it names a
  // directory, and the message has no context prefix.
  const Case cases[] = {
      {(dir_ / "missing" / "out.json").string(), "No such file or directory (os error 2)"},
      {dir_.string(), "Is a directory (os error 21)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Status written = write_document_json_file(c.path, document);
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().message(), c.message);
    EXPECT_TRUE(written.error().causes().empty());
  }
}

}  // namespace
}  // namespace lorvane::cli
