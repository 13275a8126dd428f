#pragma once
// A folder of its own under the temporary folder ($TMPDIR, else /tmp),
// entered for the life of this object: a run that writes its files where it
// flies (a replay, a flight flown again for a view) leaves the user's folder
// alone. When it ends, an exception passing or not, the current folder is
// the one before and the scratch folder is gone with what was written there.

#include <filesystem>
#include <string>

namespace nav {

class ScratchFolder {
 public:
  // `prefix` names the folder: "navsim-replay" makes navsim-replay-XXXXXX.
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // Whether the folder was made and entered; else error() says why.
  bool ok() const { return error_.empty(); }
  const std::string& error() const { return error_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::filesystem::path before_;
  std::string error_;
  bool entered_ = false;
};

}  // namespace nav
