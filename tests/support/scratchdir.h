#pragma once
// A test's own folder under the temporary folder, entered for as long as the
// object lives (nav::ScratchFolder, as the programs make theirs): however the
// test ends, an exception or a failed ASSERT returning early, the current
// folder is the one before and the folder is gone with what was written
// there. One that cannot be made throws, which fails the test before it
// writes anywhere else.

#include <filesystem>
#include <stdexcept>
#include <string>

#include "common/scratchfolder.h"

namespace nav::testing {

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& prefix = "nav-test") : folder_(prefix) {
    if (!folder_.ok()) throw std::runtime_error("cannot make a scratch folder: " + folder_.error());
    path_ = folder_.path();
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  nav::ScratchFolder folder_;
  std::filesystem::path path_;
};

}  // namespace nav::testing

namespace navsim::testing {
using nav::testing::ScratchDir;
}  // namespace navsim::testing

namespace navmap::test {
using nav::testing::ScratchDir;
}  // namespace navmap::test
