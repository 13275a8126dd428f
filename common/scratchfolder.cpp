/*
 * Makes a unique folder with mkdtemp under the temporary folder and enters it; the destructor
 * returns to the earlier folder and removes the scratch one, and a failed step sets error_ and
 * leaves nothing behind.
 */
#include "common/scratchfolder.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace nav {

ScratchFolder::ScratchFolder(const std::string& prefix) {
  std::error_code ec;
  std::filesystem::path temp = std::filesystem::temp_directory_path(ec);
  if (ec) temp = "/tmp";
  std::string folder = (temp / (prefix + "-XXXXXX")).string();
  // mkdtemp fills in the six X's in place, so folder then holds the made path.
  if (!::mkdtemp(folder.data())) {
    error_ = std::strerror(errno);
    return;
  }
  path_ = folder;
  before_ = std::filesystem::current_path(ec);
  if (!ec) std::filesystem::current_path(path_, ec);
  if (ec) {
    error_ = ec.message();
    std::filesystem::remove_all(path_, ec);
    // The folder is already removed, so clearing the path keeps the destructor from removing it
    // again.
    path_.clear();
    return;
  }
  entered_ = true;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (entered_) std::filesystem::current_path(before_, ec);
  if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

}  // namespace nav
