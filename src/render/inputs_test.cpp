#include "render/inputs.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "render/test_util.hpp"

namespace lorvane::render {
namespace {

TEST(OptionalFile, OpensOnlyRegularFiles) {
  const testing::ScopedWorkDir dir;
  dir.write("a.css", "body{}");
  Result<OptionalFile> file = OptionalFile::open("a.css");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->size(), 6u);
  EXPECT_EQ(*file->read(6), "body{}");
  EXPECT_FALSE(file->read(5).ok());
  // Two paths of one file are told apart by device and inode, not by name.
  ASSERT_EQ(::symlink("a.css", "link.css"), 0);
  Result<OptionalFile> linked = OptionalFile::open("link.css");
  ASSERT_TRUE(linked.ok());
  EXPECT_EQ(linked->device(), file->device());
  EXPECT_EQ(linked->inode(), file->inode());
  // A NUL byte inside a path would cut it short where the system reads it.
  EXPECT_FALSE(OptionalFile::open(std::string("a.css\0b", 7)).ok());

  // A named pipe with no writer would block a plain open; it is refused at once (this
  // test would hang otherwise), as are directories and devices.
  ASSERT_EQ(::mkfifo("pipe.css", 0600), 0);
  for (const std::string path : {"pipe.css", "/dev/null", "/dev/zero"}) {
    SCOPED_TRACE(path);
    Result<OptionalFile> refused = OptionalFile::open(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message(), "Invalid argument (os error 22)");
  }
  dir.make_dir("d");
  EXPECT_EQ(OptionalFile::open("d").error().message(), "Is a directory (os error 21)");
}

TEST(OptionalFile, AFileThatReportsMoreThanTheBoundIsRefusedUnread) {
  // A sparse file reports 2 GB and holds no data: it is refused from the size it reports
  // (a read up to the bound would take a gigabyte of memory and seconds first).
  const testing::ScopedWorkDir dir;
  dir.write("sparse", "");
  ASSERT_EQ(::truncate("sparse", off_t{2'000'000'000}), 0);
  Result<OptionalFile> file = OptionalFile::open("sparse");
  ASSERT_TRUE(file.ok());
  EXPECT_EQ(file->size(), 2'000'000'000u);
  Result<std::string> read = file->read(fs::kMaxFileBytes);
  ASSERT_FALSE(read.ok());
  EXPECT_EQ(read.error().message(), "File too large (os error 27)");
}

}  // namespace
}  // namespace lorvane::render
