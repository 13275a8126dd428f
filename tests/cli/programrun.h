#pragma once
// Runs one of the programs as a user would, in a folder of its own, with a
// chosen environment, and keeps its exit status and outputs.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace nav::cli {

struct Ran {
  int status = -1;  // the exit status; -1 when it did not exit by itself
  int signal = 0;   // the signal that ended it, when one did
  std::string out, err;
  std::string firstLine(bool ofErr) const;
};

// Environment changes: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

// Runs `program` with `args` in `folder`; the display variables are removed
// unless `env` sets them. Killed after 60 s. `during`, if given, is called
// with the process id and the path of its standard output once it has
// started, and returns before the wait for its end.
using WhileRunning = std::function<void(int pid, const std::filesystem::path& out)>;
Ran runProgram(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder,
               const EnvChanges& env = {}, const WhileRunning& during = {});

// A fresh temporary folder, removed at the end.
class Folder {
 public:
  Folder();
  ~Folder();
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const;
  std::string read(const std::string& name) const;
  bool has(const std::string& name) const { return std::filesystem::exists(path_ / name); }

 private:
  std::filesystem::path path_;
};

}  // namespace nav::cli
