// The manual pages document the options the programs take, and an install
// puts the programs, the pages and the sample files under its prefix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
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

// Every "--name" the help's text holds, wherever it stands.
std::vector<std::string> namedOptions(const std::string& help) {
  std::vector<std::string> names;
  for (size_t at = help.find("--"); at != std::string::npos; at = help.find("--", at + 2)) {
    size_t end = at + 2;
    while (end < help.size() && (std::islower(static_cast<unsigned char>(help[end])) || help[end] == '-')) ++end;
    if (end > at + 2) names.push_back(help.substr(at, end - at));
    at = end - 2;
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
  for (const char* program : {NAVSIM_PROGRAM, NAVSIM_CASE_PROGRAM, NAVMAP_PROGRAM}) {
    Folder folder;
    const std::string name = std::filesystem::path(program).filename();
    SCOPED_TRACE(name);
    const std::filesystem::path page = std::filesystem::path(NAV_SOURCE_DIR) / "man" / (name + ".1");
    const std::string text = readText(page);
    ASSERT_FALSE(text.empty());
    const std::string help = runProgram(program, {"--help"}, folder.path()).out;
    const std::vector<std::string> options = helpOptions(help);
    EXPECT_GE(options.size(), 4u);
    for (const std::string& o : options) EXPECT_NE(text.find(roff(o)), std::string::npos) << o;
    // So is every option the help names elsewhere: the usage, the modes.
    for (const std::string& o : namedOptions(help)) EXPECT_NE(text.find(roff(o)), std::string::npos) << o;
    if (std::filesystem::exists("/usr/bin/groff")) {
      const Ran ran = runProgram("/usr/bin/groff", {"-man", "-ww", "-z", page.string()}, folder.path());
      EXPECT_EQ(ran.status, 0);
      EXPECT_EQ(ran.err, "");
    }
  }
}

// navsim's page shows the sample flight as a command line and says what it
// does: the command, as the page spells it, run in a folder of the sample
// files, ends as the text says.
TEST(ManualPages, NavsimsExampleEndsAsItsTextSays) {
  const std::string page = readText(std::filesystem::path(NAV_SOURCE_DIR) / "man" / "navsim.1");
  const size_t example = page.find(".SH EXAMPLE");
  ASSERT_NE(example, std::string::npos);
  const size_t from = page.find(".nf\n", example), to = page.find(".fi\n", example);
  ASSERT_LT(from, to);
  // The roff of the command as a shell reads it: "\-" a dash, "\e" then a
  // line end a continuation.
  std::string command = page.substr(from + 4, to - from - 4);
  for (const auto& [roffText, plain] : {std::pair<std::string, std::string>{"\\e\n", " "}, {"\\-", "-"}})
    for (size_t at; (at = command.find(roffText)) != std::string::npos;) command.replace(at, roffText.size(), plain);
  std::istringstream words(command);
  std::vector<std::string> args;
  for (std::string w; words >> w;) args.push_back(w);
  ASSERT_GE(args.size(), 4u);
  ASSERT_EQ(args.front(), "navsim");
  ASSERT_EQ(args[args.size() - 2], ">");  // standard output to console.txt
  args = std::vector<std::string>(args.begin() + 1, args.end() - 2);

  Folder folder;
  for (const char* name : {"Table1.txt", "curseur.txt"})
    std::filesystem::copy_file(std::filesystem::path(NAV_SOURCE_DIR) / "sample" / name, folder.path() / name);
  const Ran ran = runProgram(NAVSIM_PROGRAM, args, folder.path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  // The readouts at the end, "MemoN: TEXT", and the number in each.
  std::map<std::string, double> memo;
  std::istringstream out(ran.out);
  for (std::string line; std::getline(out, line);) {
    const size_t colon = line.find(": ");
    if (line.rfind("Memo", 0) != 0 || colon == std::string::npos) continue;
    std::string text = line.substr(colon + 2);
    std::replace(text.begin(), text.end(), ',', '.');
    const size_t digit = text.find_first_of("-0123456789", text.find('=') == std::string::npos ? 0 : text.find('='));
    memo[line.substr(0, colon)] = digit == std::string::npos ? 0 : std::strtod(text.c_str() + digit, nullptr);
  }
  ASSERT_EQ(memo.size(), 17u) << ran.out.substr(ran.out.size() - std::min<size_t>(ran.out.size(), 2000));
  EXPECT_LT(std::hypot(memo["Memo2"], memo["Memo3"]), 250);  // north, east: on the ground near the base
  EXPECT_NEAR(memo["Memo1"], 0, 1);                           // height
  EXPECT_NE(ran.out.find("Memo16: 20min 0.2"), std::string::npos);  // stopped at t = 1200.2 s
  EXPECT_NEAR(memo["Memo12"], 2490, 10);  // oxidiser, kg
  EXPECT_NEAR(memo["Memo13"], 52, 1);     // fuel, kg
  // What the text says, as checked above.
  for (const char* words : {"less than 250 m", "t = 1200.2 s", "2490 kg of oxidiser", "52 kg of fuel"})
    EXPECT_NE(page.find(words), std::string::npos) << words;
}

TEST(Install, ProgramsPagesAndSamplesGoUnderThePrefix) {
  Folder prefix;
  const Ran ran = runProgram(NAV_CMAKE, {"--install", NAV_BUILD_DIR, "--prefix", prefix.path().string()}, prefix.path());
  ASSERT_EQ(ran.status, 0) << ran.err;
  for (const char* file : {"bin/navsim", "bin/navsim-case", "bin/navmap", "share/man/man1/navsim.1",
                           "share/man/man1/navsim-case.1", "share/man/man1/navmap.1",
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
