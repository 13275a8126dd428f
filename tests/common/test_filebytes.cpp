// Reading a whole file: every kind of thing in place of a file gives a
// failure with its reason, at once, and never an exception.

#include "common/filebytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "scratchdir.h"

namespace nav {
namespace {

class FileBytesTest : public ::testing::Test {
 protected:
  std::string path(const char* name) const { return (scratch.path() / name).string(); }

  testing::ScratchDir scratch{"filebytes"};
};

TEST_F(FileBytesTest, APlainFileIsReadWholeWithItsZeroBytes) {
  const std::string content("a\0b\r\n\x1a tail", 11);
  std::ofstream(path("f"), std::ios::binary) << content;
  FileBytes f = readWholeFile(path("f"));
  EXPECT_TRUE(f.ok());
  EXPECT_EQ(f.bytes, content);
}

TEST_F(FileBytesTest, ThingsThatAreNotAReadableFileFailWithTheirReason) {
  std::filesystem::create_directory(path("folder"));
  ASSERT_EQ(::mkfifo(path("pipe").c_str(), 0644), 0);  // no writer: reading it would wait forever
  std::filesystem::create_symlink(path("nowhere"), path("dangling"));
  struct Case {
    const char* name;
    int error;
  } cases[] = {{"missing", ENOENT}, {"folder", EISDIR}, {"pipe", EINVAL}, {"dangling", ENOENT}};
  for (const Case& c : cases) {
    FileBytes f = readWholeFile(path(c.name));
    EXPECT_FALSE(f.ok()) << c.name;
    EXPECT_EQ(f.error, c.error) << c.name;
    EXPECT_TRUE(f.bytes.empty()) << c.name;
  }
}

TEST_F(FileBytesTest, AFileWithoutReadRightFails) {
  if (::geteuid() == 0) GTEST_SKIP() << "skipped: running as root: a file's permissions do not keep root from reading it";
  std::ofstream(path("secret")) << "1 2 3";
  ::chmod(path("secret").c_str(), 0);
  EXPECT_EQ(readWholeFile(path("secret")).error, EACCES);
}

}  // namespace
}  // namespace nav
