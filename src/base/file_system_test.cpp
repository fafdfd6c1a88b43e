#include "base/file_system.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace lorvane::fs {
namespace {

class FileIoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("lorvane-file-io-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string write(const std::string& name, const std::string& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::filesystem::path dir_;
};

TEST_F(FileIoTest, ReadsWholeFileExactly) {
  const std::string bytes = "\xEF\xBB\xBFline\r\nnext\n";
  auto text = read_text_file(write("a.txt", bytes));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, bytes);
  auto empty = read_text_file(write("empty.txt", ""));
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");
}

TEST_F(FileIoTest, LargeFile) {
  std::string bytes(300000, 'x');
  auto text = read_binary_file(write("big", bytes));
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->size(), bytes.size());
}

TEST_F(FileIoTest, Failures) {
  auto missing = read_text_file((dir_ / "missing").string());
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
  auto directory = read_text_file(dir_.string());
  ASSERT_FALSE(directory.ok());
  EXPECT_EQ(directory.error().message(), "Is a directory (os error 21)");
  EXPECT_FALSE(read_text_file("").ok());
  auto invalid = read_text_file(write("bad", "a\xFF"));
  ASSERT_FALSE(invalid.ok());
  EXPECT_EQ(invalid.error().message(), "stream did not contain valid UTF-8");
  auto binary = read_binary_file(write("bin", "a\xFF"));
  ASSERT_TRUE(binary.ok());
  EXPECT_EQ(*binary, "a\xFF");
  // A NUL byte inside a path would cut it short where the system reads it.
  const std::string real = write("real.css", "x");
  for (const std::string& cut :
       {real + std::string(1, '\0') + "more", real + std::string(1, '\0')}) {
    EXPECT_FALSE(read_binary_file(cut).ok());
    EXPECT_FALSE(read_text_file(cut).ok());
  }
}

/// `read_bounded` over the file at `path`, opened for reading.
Result<std::string> read_path_bounded(const std::string& path, std::size_t size_hint,
                                      std::size_t limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0) << path;
  Result<std::string> bytes = read_bounded(fd, size_hint, limit);
  ::close(fd);
  return bytes;
}

TEST_F(FileIoTest, ReadsStopAtTheirBound) {
  // A device never ends; the read gives up instead of taking all memory.
  auto zero = read_path_bounded("/dev/zero", 0, 100'000);
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().message(), "File too large (os error 27)");
  auto empty = read_path_bounded("/dev/null", 0, 0);
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(*empty, "");

  // The size a file reports only sizes the first buffer: a file that reports less than it
  // holds (as /proc files report 0) is read whole, in further chunks, up to the bound.
  const std::string bytes(300'000, 'y');
  const std::string path = write("exact", bytes);
  for (const std::size_t hint : {std::size_t{0}, std::size_t{1000}, bytes.size()}) {
    SCOPED_TRACE(hint);
    auto whole = read_path_bounded(path, hint, bytes.size());
    ASSERT_TRUE(whole.ok());
    EXPECT_EQ(*whole, bytes);
    auto over = read_path_bounded(path, hint, bytes.size() - 1);
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.error().message(), "File too large (os error 27)");
  }

  // A file that reports more than the bound is refused without a read: here any read
  // would fail with "Bad file descriptor", since the descriptor is open for writing only.
  const int write_only = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(write_only, 0);
  auto reported_over = read_bounded(write_only, 300'001, 300'000);
  auto reported_within = read_bounded(write_only, 300'000, 300'000);
  ::close(write_only);
  ASSERT_FALSE(reported_over.ok());
  EXPECT_EQ(reported_over.error().message(), "File too large (os error 27)");
  ASSERT_FALSE(reported_within.ok());
  EXPECT_EQ(reported_within.error().message(), "Bad file descriptor (os error 9)");

  // A pipe has no size: what it delivers counts against the bound.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const std::string piped(5'000, 'p');
  ASSERT_EQ(::write(fds[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
  ::close(fds[1]);
  auto through = read_bounded(fds[0], 0, 5'000);
  ::close(fds[0]);
  ASSERT_TRUE(through.ok());
  EXPECT_EQ(*through, piped);

  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], piped.data(), piped.size()), static_cast<ssize_t>(piped.size()));
  ::close(fds[1]);
  auto over = read_bounded(fds[0], 0, 4'999);
  ::close(fds[0]);
  EXPECT_FALSE(over.ok());
}

TEST_F(FileIoTest, WholeFileReadsAreBoundedWhateverTheFileReports) {
  // /proc files report size 0; the read goes on to the end all the same.
  auto status = read_text_file("/proc/self/status");
  ASSERT_TRUE(status.ok());
  EXPECT_NE(status->find("Name:"), std::string::npos);

  // A sparse file reports 2 GB and holds no data: it is refused from the size it reports
  // (a read up to the bound would take a gigabyte of memory and seconds first).
  const std::string sparse = write("sparse", "");
  const int fd = ::open(sparse.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, off_t{2'000'000'000}), 0);
  ::close(fd);
  for (const Result<std::string>& read : {read_binary_file(sparse), read_text_file(sparse)}) {
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error().message(), "File too large (os error 27)");
  }
}

TEST_F(FileIoTest, WholeFileReadsTakePipesAndDevices) {
  // A file named on the command line may be a device or a pipe (/dev/stdin): it is read to
  // its end like a file.
  auto null = read_text_file("/dev/null");
  ASSERT_TRUE(null.ok());
  EXPECT_EQ(*null, "");
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ASSERT_EQ(::write(fds[1], "piped", 5), 5);
  ::close(fds[1]);
  auto piped = read_text_file("/dev/fd/" + std::to_string(fds[0]));
  ::close(fds[0]);
  ASSERT_TRUE(piped.ok());
  EXPECT_EQ(*piped, "piped");
}

}  // namespace
}  // namespace lorvane::fs
