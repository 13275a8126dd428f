/*
 * Runs a program under test as a child process with a controlled environment and captures its
 * outputs in files beside a working folder. It also provides temporary working folders for such
 * runs. runProgram builds argv and the environment, spawns the child with posix_spawn and may call
 * the caller's hook with the pid. It then polls for the exit for up to 60 s, reads the two output
 * files and deletes them. Folder makes a unique empty folder under the temporary directory and
 * removes it when destroyed.
 */
#include "programrun.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace nav::cli {

std::string Ran::firstLine(bool ofErr) const {
  const std::string& s = ofErr ? err : out;
  // With no newline, find gives npos and the whole text is returned.
  return s.substr(0, s.find('\n'));
}

Ran runProgram(const std::string& program, const std::vector<std::string>& args, const std::filesystem::path& folder,
               const EnvChanges& env, const WhileRunning& during) {
  // The display variables are removed unless env sets them, so by default the child sees no
  // display. Entries in env override these defaults.
  EnvChanges changes = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
  for (const auto& [k, v] : env) changes[k] = v;
  std::vector<std::string> envText;
  for (char** e = environ; *e; ++e) {
    const std::string kv = *e;
    // Each variable named in changes is dropped from the inherited list, then added back only when
    // it has a value.
    if (!changes.count(kv.substr(0, kv.find('=')))) envText.push_back(kv);
  }
  for (const auto& [k, v] : changes)
    if (v) envText.push_back(k + "=" + *v);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& e : envText) envp.push_back(e.data());
  envp.push_back(nullptr);

  // The outputs go to files beside the folder, not into it.
  const std::string outPath = folder.string() + ".out", errPath = folder.string() + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  Ran ran;
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // A failed spawn returns a default Ran, with empty outputs.
  if (spawned != 0) return ran;
  // The hook runs while the child may still be running, for example to read its output file as it
  // grows.
  if (during) during(pid, outPath);

  int wstatus = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // Polls every 5 ms. After 60 s the child is killed and reaped, so its signal reads SIGKILL.
  while (waitpid(pid, &wstatus, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &wstatus, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Only the field that matches how the child ended is set; the other keeps Ran's default.
  if (WIFEXITED(wstatus)) ran.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) ran.signal = WTERMSIG(wstatus);
  const auto slurp = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  };
  ran.out = slurp(outPath);
  ran.err = slurp(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return ran;
}

Folder::Folder() {
  // The process id and a counter kept per process separate the folders of concurrent test
  // processes and of one process.
  static int counter = 0;
  path_ = std::filesystem::temp_directory_path() /
          ("navcli-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Clears anything left at that path by an earlier process that had the same pid.
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

Folder::~Folder() {
  std::error_code ec;
  // The error_code overload keeps the destructor from throwing when removal fails.
  std::filesystem::remove_all(path_, ec);
}

void Folder::write(const std::string& name, const std::string& text) const {
  std::ofstream(path_ / name, std::ios::binary) << text;
}

std::string Folder::read(const std::string& name) const {
  std::ifstream in(path_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace nav::cli
