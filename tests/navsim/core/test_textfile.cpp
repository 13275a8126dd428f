// The runs' text files: bound names, buffered logs, in-place rewrites and
// whole replacements, without a run.

#include "navsim/core/textfile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>

#include "fakehost.h"

namespace navsim {
namespace {

using testing::readFile;
using testing::ScratchDir;
using testing::writeFile;

size_t filesInFolder() {
  return static_cast<size_t>(
      std::distance(std::filesystem::directory_iterator("."), std::filesystem::directory_iterator()));
}

TEST(TextFile, UnboundFileWritesNothing) {
  ScratchDir dir;
  TextFile t;
  EXPECT_FALSE(t.bound());
  t.rewrite();
  EXPECT_FALSE(t.isOpen());
  t.write("text");
  t.flush();
  t.close();
  t.rewriteWhole("text");
  EXPECT_FALSE(t.replaceAtomically("text"));
  t.release();
  EXPECT_EQ(filesInFolder(), 0u);
}

TEST(TextFile, LogIsBufferedUntilFlushOrClose) {
  ScratchDir dir;
  writeFile("log.txt", "old text\r\n");
  TextFile t;
  t.assign("log.txt");
  t.write("before opening\r\n");  // a closed file writes nothing
  t.rewrite();
  EXPECT_TRUE(t.isOpen());
  EXPECT_EQ(readFile("log.txt"), "");  // truncated
  t.write("one\r\n");
  EXPECT_EQ(readFile("log.txt"), "");
  t.flush();
  EXPECT_EQ(readFile("log.txt"), "one\r\n");
  t.write("two\r\n");
  t.close();
  EXPECT_FALSE(t.isOpen());
  EXPECT_EQ(readFile("log.txt"), "one\r\ntwo\r\n");
  t.close();  // closing twice does nothing
  t.write("after closing\r\n");
  EXPECT_EQ(readFile("log.txt"), "one\r\ntwo\r\n");
  // Opening again starts an empty file; text still buffered from before is
  // written out first and then cut.
  t.rewrite();
  t.write("three\r\n");
  t.rewrite();
  t.close();
  EXPECT_EQ(readFile("log.txt"), "");
}

TEST(TextFile, FileThatCannotBeOpenedStaysClosed) {
  ScratchDir dir;
  TextFile t;
  t.assign("no-such-folder/log.txt");
  t.rewrite();
  EXPECT_FALSE(t.isOpen());
  t.write("x");
  t.close();
  t.rewriteWhole("x");
  EXPECT_FALSE(t.replaceAtomically("x"));
  EXPECT_EQ(filesInFolder(), 0u);
}

TEST(TextFile, WholeRewritesInPlaceAndFollowTheLength) {
  ScratchDir dir;
  TextFile t;
  t.assign("mot1.txt");
  t.rewriteWhole("     0.500\r\n");
  EXPECT_EQ(readFile("mot1.txt"), "     0.500\r\n");
  // The same descriptor is written over in place: the inode stays.
  struct stat before {};
  ASSERT_EQ(::stat("mot1.txt", &before), 0);
  t.rewriteWhole("     0.250\r\n");
  struct stat after {};
  ASSERT_EQ(::stat("mot1.txt", &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(readFile("mot1.txt"), "     0.250\r\n");
  t.rewriteWhole("1\r\n");  // shorter: cut
  EXPECT_EQ(readFile("mot1.txt"), "1\r\n");
  t.rewriteWhole("1234567890\r\n");  // longer: grows
  EXPECT_EQ(readFile("mot1.txt"), "1234567890\r\n");
  // After the run lets go, the next rewrite opens the file again, and cuts a
  // longer text left by someone else.
  t.release();
  writeFile("mot1.txt", "a much longer text than the line\r\n");
  t.rewriteWhole("     1.000\r\n");
  EXPECT_EQ(readFile("mot1.txt"), "     1.000\r\n");
  // Binding another name lets go of the old file.
  t.assign("mot2.txt");
  t.rewriteWhole("2\r\n");
  EXPECT_EQ(readFile("mot2.txt"), "2\r\n");
  EXPECT_EQ(readFile("mot1.txt"), "     1.000\r\n");
}

TEST(TextFile, ReplacementIsWholeAndLeavesNoTemporaryFile) {
  ScratchDir dir;
  TextFile t;
  t.assign("carte.txt");
  EXPECT_TRUE(t.replaceAtomically("47.3 -121.8 10\r\n"));
  EXPECT_EQ(readFile("carte.txt"), "47.3 -121.8 10\r\n");
  EXPECT_TRUE(t.replaceAtomically("1\r\n"));
  EXPECT_EQ(readFile("carte.txt"), "1\r\n");
  EXPECT_EQ(filesInFolder(), 1u);
  // An ordinary new file's permissions.
  struct stat st {};
  ASSERT_EQ(::stat("carte.txt", &st), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
}

TEST(TextFile, ReplacementInAMissingFolderFailsAndWritesNothing) {
  ScratchDir dir;
  EXPECT_FALSE(replaceFileAtomically("missing/plan.txt", "x"));
  EXPECT_TRUE(replaceFileAtomically("./plan.txt", "x"));
  EXPECT_EQ(readFile("plan.txt"), "x");
  EXPECT_EQ(filesInFolder(), 1u);
}

// A name that stands for something other than a regular file is never
// renamed over: a pipe or a device is written in place, a link to a file
// keeps its place and its target gets the content, and a pipe that no program
// reads fails at once.
TEST(TextFile, ReplacementWritesPipesAndDevicesInPlaceAndKeepsLinks) {
  ScratchDir dir;
  // A link to a device: written in place, the link and the device stay.
  std::filesystem::create_symlink("/dev/null", "null.txt");
  EXPECT_TRUE(replaceFileAtomically("null.txt", "x"));
  EXPECT_EQ(std::filesystem::read_symlink("null.txt"), "/dev/null");
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  // A link to a file: the target replaced, the link kept.
  std::filesystem::create_directory("d");
  writeFile("d/plan.txt", "old");
  std::filesystem::create_symlink("d/plan.txt", "plan.txt");
  EXPECT_TRUE(replaceFileAtomically("plan.txt", "new"));
  EXPECT_TRUE(std::filesystem::is_symlink("plan.txt"));
  EXPECT_EQ(readFile("d/plan.txt"), "new");
  // A pipe without a reader: refused at once, the pipe stays.
  ASSERT_EQ(::mkfifo("pipe.txt", 0644), 0);
  int error = 0;
  EXPECT_FALSE(replaceFileAtomically("pipe.txt", "x", &error));
  EXPECT_EQ(error, ENXIO);
  EXPECT_EQ(nav::outputErrorText(error), "a pipe that no program reads");
  // With a reader: written in place, more than a pipe holds at once.
  const int reader = ::open("pipe.txt", O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::string big(200000, 'p');
  std::string got;
  std::thread drain([&] {
    char buf[8192];
    for (int idle = 0; idle < 200;) {
      pollfd p{reader, POLLIN, 0};
      if (::poll(&p, 1, 50) <= 0) {
        ++idle;
        continue;
      }
      const ssize_t n = ::read(reader, buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      if (n == 0 && !got.empty()) break;  // the writer closed it
    }
  });
  EXPECT_TRUE(replaceFileAtomically("pipe.txt", big, &error)) << error;
  drain.join();
  ::close(reader);
  EXPECT_EQ(got, big);
  EXPECT_TRUE(std::filesystem::is_fifo("pipe.txt"));
  // A folder is refused.
  EXPECT_FALSE(replaceFileAtomically("d", "x", &error));
  EXPECT_EQ(error, EISDIR);
}

}  // namespace
}  // namespace navsim
