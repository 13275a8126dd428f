// The manual pages document the options the programs take, and an install
// puts the programs, the pages and the sample files under its prefix.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programrun.h"

namespace nav::cli {
namespace {

std::string readText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The option names of the help: the first word of each line under "options:".
std::vector<std::string> helpOptions(const std::string& help) {
  std::vector<std::string> names;
  std::istringstream in(help.substr(help.find("\noptions:\n") + 10));
  for (std::string line; std::getline(in, line) && !line.empty();) {
    std::string word = line.substr(2, line.find(' ', 2) - 2);
    if (word == "-h,") word = "--help";
    names.push_back(word);
  }
  return names;
}

// As the man macros spell a dash.
std::string roff(const std::string& option) {
  std::string s;
  for (char c : option) s += c == '-' ? std::string("\\-") : std::string(1, c);
  return s;
}

TEST(ManualPages, EveryOptionOfTheHelpIsDocumentedAndThePagesFormatCleanly) {
  for (const char* program : {NAVSIM_PROGRAM, NAVMAP_PROGRAM}) {
    Folder folder;
    const std::string name = std::filesystem::path(program).filename();
    SCOPED_TRACE(name);
    const std::filesystem::path page = std::filesystem::path(NAV_SOURCE_DIR) / "man" / (name + ".1");
    const std::string text = readText(page);
    ASSERT_FALSE(text.empty());
    const std::vector<std::string> options = helpOptions(runProgram(program, {"--help"}, folder.path()).out);
    EXPECT_GE(options.size(), 4u);
    for (const std::string& o : options) EXPECT_NE(text.find(roff(o)), std::string::npos) << o;
    if (std::filesystem::exists("/usr/bin/groff")) {
      const Ran ran = runProgram("/usr/bin/groff", {"-man", "-ww", "-z", page.string()}, folder.path());
      EXPECT_EQ(ran.status, 0);
      EXPECT_EQ(ran.err, "");
    }
  }
}

TEST(Install, ProgramsPagesAndSamplesGoUnderThePrefix) {
  Folder prefix;
  const Ran ran = runProgram(NAV_CMAKE, {"--install", NAV_BUILD_DIR, "--prefix", prefix.path().string()}, prefix.path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  for (const char* file : {"bin/navsim", "bin/navmap", "share/man/man1/navsim.1", "share/man/man1/navmap.1",
                           "share/navbench/sample/Table1.txt", "share/navbench/sample/cheminspatial.txt",
                           "share/navbench/sample/monde4.bmp"})
    EXPECT_TRUE(std::filesystem::exists(prefix.path() / file)) << file;
  // Only those: no test program or test library.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(prefix.path())) {
    const std::string name = entry.path().filename();
    EXPECT_EQ(name.find("test"), std::string::npos) << entry.path();
    EXPECT_EQ(name.find("boardlog"), std::string::npos) << entry.path();
  }
  const Ran version = runProgram((prefix.path() / "bin/navsim").string(), {"--version"}, prefix.path());
  EXPECT_EQ(version.status, 0);
}

}  // namespace
}  // namespace nav::cli
