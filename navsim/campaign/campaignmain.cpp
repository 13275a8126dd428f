#include "navsim/campaign/campaignmain.h"

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "navsim/campaign/campaign.h"
#include "navsim/campaign/campaigncase.h"
#include "common/checksum.h"
#include "common/outputfile.h"
#include "common/printable.h"
#include "navsim/campaign/campaignsummary.h"
#include "navsim/core/interrupt.h"

namespace navsim {

namespace fs = std::filesystem;

namespace {

// The file that names the campaign an output folder belongs to.
constexpr const char* kFingerprintFile = "fingerprint.txt";
// The file whose presence tells the cases not yet started not to start.
constexpr const char* kStopFile = "stopping";

const char* const kUsage =
    "usage: navsim --campaign FILE --out DIR [--engine local|ssh|slurm] [--jobs N]\n"
    "                              [--sshloginfile FILE] [--slurm-chunk N]\n";

struct CampaignOptions {
  std::string campaign, out, engine = "local", sshLogins, caseNumber;
  int jobs = 0;       // 0: one per core
  int chunk = 0;      // cases per Slurm array task; 0: chosen from the count
  bool oneCase = false;
};

int usageError(const std::string& why) {
  std::fprintf(stderr, "navsim: %s\n%s", why.c_str(), kUsage);
  return 2;
}

std::optional<int> wholeNumber(std::string_view s) {
  int v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

// The options; the cause of a usage error.
std::optional<std::string> readOptions(int argc, char** argv, CampaignOptions& o) {
  for (int i = 1; i < argc; ++i) {
    std::string name = argv[i], value;
    const size_t eq = name.find('=');
    bool inlineValue = false;
    if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
      inlineValue = true;
    }
    static const char* const known[] = {"--campaign", "--campaign-case", "--case", "--out",
                                        "--engine",   "--jobs",          "--sshloginfile", "--slurm-chunk"};
    bool ok = false;
    for (const char* k : known) ok = ok || name == k;
    if (!ok) return "unknown option '" + name + "'";
    if (!inlineValue) {
      if (i + 1 >= argc) return name + " needs a value";
      value = argv[++i];
    }
    if (value.empty()) return name + " needs a value";
    if (name == "--campaign" || name == "--campaign-case") {
      if (!o.campaign.empty()) return "the campaign given twice";
      o.campaign = value;
      o.oneCase = name == "--campaign-case";
    } else if (name == "--case") {
      o.caseNumber = value;
    } else if (name == "--out") {
      o.out = value;
    } else if (name == "--engine") {
      if (value != "local" && value != "ssh" && value != "slurm") return "--engine takes local, ssh or slurm";
      o.engine = value;
    } else if (name == "--jobs" || name == "--slurm-chunk") {
      const std::optional<int> n = wholeNumber(value);
      if (!n || *n < 1 || *n > 4096) return name + " takes a whole number from 1 to 4096";
      (name == "--jobs" ? o.jobs : o.chunk) = *n;
    } else if (name == "--sshloginfile") {
      o.sshLogins = value;
    }
  }
  if (o.out.empty()) return "--out DIR is needed";
  if (o.oneCase && o.caseNumber.empty()) return "--campaign-case needs --case N";
  if (!o.oneCase && !o.caseNumber.empty()) return "--case goes with --campaign-case";
  if (o.engine == "ssh" && o.sshLogins.empty()) return "--engine ssh needs --sshloginfile FILE";
  if (o.engine != "ssh" && !o.sshLogins.empty()) return "--sshloginfile goes with --engine ssh";
  return std::nullopt;
}

// 'text' for a POSIX shell.
std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The last lines of a text, joined.
std::string tail(const std::string& text, int lines) {
  size_t at = text.size();
  while (at > 0 && (text[at - 1] == '\n' || text[at - 1] == '\r')) --at;
  const size_t end = at;
  for (int n = 0; n < lines && at > 0; ++n) {
    const size_t nl = text.rfind('\n', at - 1);
    at = nl == std::string::npos ? 0 : nl;
    if (nl == std::string::npos) break;
  }
  std::string t = text.substr(at, end - at);
  while (!t.empty() && t.front() == '\n') t.erase(0, 1);
  return t;
}

std::string selfPath() {
  std::error_code ec;
  const fs::path p = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string("navsim") : p.string();
}

// The program that flies the cases: navsim-case beside this program when
// the campaign keeps nothing that needs the toolkit (it flies a case the
// same way, without loading Qt at its start), this program otherwise or
// when there is none beside it.
std::string caseProgram(const Campaign& c, const std::string& self) {
  if (caseNeedsToolkit(c) || !fs::path(self).is_absolute()) return self;
  const fs::path beside = fs::path(self).parent_path() / "navsim-case";
  return ::access(beside.c_str(), X_OK) == 0 ? beside.string() : self;
}

// Starts argv; its process id, or -1 when it cannot fork.
pid_t startProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // The engine and its cases take the signals' default actions.
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) std::signal(sig, SIG_DFL);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "navsim: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  return pid;
}

// The shell command that flies one case, named by the folder name {} of
// pending.txt, in the campaign's output folder: its standard error and exit
// status stay beside its row, and the case timeout kills it. Once the
// campaign is stopping, a case not yet started does not start.
std::string caseCommand(const Campaign& c, const std::string& program, const std::string& campaignFile,
                        const std::string& name) {
  const std::string folder = "cases/" + name;
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.0f", c.caseTimeout);
  return std::string("test -e ") + kStopFile + " && exit 0; mkdir -p " + folder + " && timeout -k 5 " + limit + " " + quoted(program) + " --campaign-case " +
         quoted(campaignFile) + " --case " + name + " --out . 2> " + folder + "/stderr.txt; echo $? > " + folder +
         "/status";
}

// The campaign file read, or its mistake said on standard error.
std::optional<Campaign> loadOrSay(const std::string& path) {
  std::string error;
  std::optional<Campaign> c = loadCampaign(path, error);
  if (!c) std::fprintf(stderr, "navsim: %s\n", error.c_str());
  return c;
}

int flyOneCase(const CampaignOptions& o, Board& board) {
  return flyCaseCommand(o.campaign, o.caseNumber, o.out, board, kUsage);
}

// The files the cases read, relative to the campaign's folder, for the engine
// that sends them to other hosts; empty with a reason when one lies outside it.
std::optional<std::vector<std::string>> campaignInputs(const Campaign& c, std::string& why) {
  std::vector<std::string> files;
  for (const auto* list : {&c.plans, &c.cursors})
    for (const std::string& f : *list) {
      if (f.empty()) continue;
      const fs::path p = fs::path(f).lexically_normal();
      if (p.is_absolute() || p.string().rfind("..", 0) == 0) {
        why = "the ssh engine sends files beside the campaign file only, not '" + f + "'";
        return std::nullopt;
      }
      files.push_back(p.string());
    }
  return files;
}

// Why `path` cannot be read as an input file: missing, not a regular file
// (a FIFO would make the reader wait for a writer), unreadable; empty when
// it can.
std::string inputProblem(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return std::strerror(errno);
  if (!S_ISREG(st.st_mode)) return "not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

// A campaign's fingerprint: the program's release, then the checksum of the
// campaign file and of each plan and cursor file, one line each, in the
// order of the campaign file. Two runs into one folder are the same campaign
// when their fingerprints are equal.
std::string fingerprintOf(const Campaign& c, const std::string& campaignBytes, const std::string& release) {
  std::string text = "navsim campaign fingerprint 1\nrelease " + release + "\ncampaign " +
                     nav::checksumText(campaignBytes) + "\n";
  for (const auto& [list, what] : {std::pair{&c.plans, "plan"}, std::pair{&c.cursors, "cursor"}})
    for (const std::string& f : *list) {
      if (f.empty()) continue;
      text += std::string(what) + " " + nav::checksumText(readText(resolveInput(c, f))) + " " + f + "\n";
    }
  return text;
}

// What differs between two fingerprints, in words: "the campaign file",
// "the plan file 'a.txt'", "the program's release (x, now y)".
std::string fingerprintChange(const std::string& before, const std::string& now) {
  const auto linesOf = [](const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  };
  const std::vector<std::string> a = linesOf(before), b = linesOf(now);
  std::vector<std::string> changes;
  for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string x = i < a.size() ? a[i] : std::string(), y = i < b.size() ? b[i] : std::string();
    if (x == y) continue;
    const std::string& line = y.empty() ? x : y;
    const std::string kind = line.substr(0, line.find(' '));
    if (kind == "release")
      changes.push_back("the program's release (" + x.substr(std::min(x.size(), size_t{8})) + ", now " +
                        y.substr(std::min(y.size(), size_t{8})) + ")");
    else if (kind == "campaign")
      changes.push_back("the campaign file");
    else if (kind == "plan" || kind == "cursor") {
      const size_t name = line.find(' ', line.find(' ') + 1);
      changes.push_back("the " + kind + " file '" + nav::printable(name == std::string::npos ? line : line.substr(name + 1)) +
                        "'");
    } else
      changes.push_back("its fingerprint's line " + std::to_string(i + 1));
  }
  std::string text;
  for (size_t i = 0; i < changes.size(); ++i)
    text += (i == 0 ? "" : i + 1 == changes.size() ? " and " : ", ") + changes[i];
  return text.empty() ? "its fingerprint" : text;
}

// Waits for the engine `pid`; a first interrupting signal makes the cases not
// yet started stop at once (the stop file), and, for an engine whose cases
// cannot see that file (ssh), is passed on to it. Its exit status.
int waitForEngine(pid_t pid, const fs::path& out, bool passOn) {
  bool told = false;
  int status = 0;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (done < 0 && errno != EINTR) return 127;
    if (interruptSignal() && !told) {
      told = true;
      std::ofstream(out / kStopFile) << "";
      if (passOn) ::kill(pid, SIGTERM);
    }
    struct pollfd wake = {interruptWakeFd(), POLLIN, 0};
    ::poll(&wake, wake.fd >= 0 ? 1 : 0, 200);
    drainInterruptWake();
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

bool isCampaignCommand(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a == "--") break;
    if (a == "--campaign" || a == "--campaign-case" || a.rfind("--campaign=", 0) == 0 ||
        a.rfind("--campaign-case=", 0) == 0)
      return true;
  }
  return false;
}

int campaignMain(int argc, char** argv, Board& board, const CampaignProgram& program) {
  CampaignOptions o;
  if (const std::optional<std::string> why = readOptions(argc, argv, o)) return usageError(*why);
  if (o.oneCase) return flyOneCase(o, board);

  const std::optional<Campaign> c = loadOrSay(o.campaign);
  if (!c) return 2;
  // Every plan and cursor file is there before any case flies.
  for (const auto& [list, what] : {std::pair{&c->plans, "plan"}, std::pair{&c->cursors, "cursor"}})
    for (const std::string& f : *list) {
      if (f.empty()) continue;
      const std::string problem = inputProblem(resolveInput(*c, f));
      if (!problem.empty()) {
        std::fprintf(stderr, "navsim: %s: cannot read the %s file '%s': %s\n", nav::printable(o.campaign).c_str(),
                     what, nav::printable(f).c_str(), problem.c_str());
        return 2;
      }
    }

  std::error_code ec;
  // The folder holds this campaign's results or none: a folder of another
  // campaign (or the same one changed since) is never resumed, and a folder
  // that is not a campaign's is never written into.
  const std::string fingerprint = fingerprintOf(*c, readText(o.campaign), program.release);
  const bool existed = fs::exists(o.out, ec);
  if (existed) {
    const fs::path kept = fs::path(o.out) / kFingerprintFile;
    if (fs::is_regular_file(kept, ec)) {
      const std::string before = readText(kept.string());
      if (before != fingerprint) {
        std::fprintf(stderr,
                     "navsim: the folder '%s' holds the results of another campaign: %s changed since; give "
                     "another --out folder, or remove this one to fly the campaign again\n",
                     nav::printable(o.out).c_str(), fingerprintChange(before, fingerprint).c_str());
        return 2;
      }
    } else if (!fs::is_directory(o.out, ec) || !fs::is_empty(o.out, ec)) {
      std::fprintf(stderr, "navsim: '%s' is not a campaign's output folder (it has no %s): give a new or empty folder\n",
                   nav::printable(o.out).c_str(), kFingerprintFile);
      return 2;
    }
  }
  fs::create_directories(o.out, ec);
  const fs::path out = fs::absolute(o.out);
  if (ec || !fs::is_directory(out)) return usageError("cannot make the output folder '" + o.out + "'");
  if (!fs::is_regular_file(out / kFingerprintFile, ec) &&
      !nav::replaceFileAtomically((out / kFingerprintFile).string(), fingerprint)) {
    std::fprintf(stderr, "navsim: cannot write '%s': %s\n", (out / kFingerprintFile).c_str(), std::strerror(errno));
    return 2;
  }
  fs::remove(out / kStopFile, ec);

  const size_t count = caseCount(*c);
  const std::string caseProgramPath = caseProgram(*c, selfPath());
  const std::string campaignFile = fs::absolute(o.campaign).string();
  const std::string sshLogins = o.sshLogins.empty() ? std::string() : fs::absolute(o.sshLogins).string();

  // SIGINT, SIGTERM and SIGHUP stop the campaign: no case starts after it,
  // the cases in flight end, and the summary says what flew.
  installInterruptHandlers();

  // The cases still to fly: those without a row (an interrupted campaign
  // goes on from where it stopped; crashed and timed-out cases fly again).
  std::string pending;
  int toFly = 0;
  for (size_t n = 1; n <= count; ++n) {
    const fs::path folder = caseFolder(out.string(), static_cast<int>(n));
    if (fs::is_regular_file(folder / "row.csv", ec)) continue;
    fs::remove(folder / "status", ec);
    pending += folder.filename().string() + "\n";
    ++toFly;
  }
  if (!nav::replaceFileAtomically((out / "pending.txt").string(), pending)) {
    std::fprintf(stderr, "navsim: cannot write '%s': %s\n", (out / "pending.txt").c_str(), std::strerror(errno));
    return 2;
  }
  std::fprintf(stderr, "navsim: %zu cases, %d to fly (%s engine)\n", count, toFly, o.engine.c_str());

  if (toFly > 0 && !interruptSignal() && ::chdir(out.c_str()) == 0) {
    std::vector<std::string> args;
    if (o.engine == "local") {
      args = {"parallel", "--joblog", "joblog.txt"};
      if (isatty(STDERR_FILENO)) args.push_back("--bar");
      if (o.jobs) args.insert(args.end(), {"--jobs", std::to_string(o.jobs)});
      args.insert(args.end(), {caseCommand(*c, caseProgramPath, campaignFile, "{}"), "::::", "pending.txt"});
    } else if (o.engine == "ssh") {
      // The campaign file and its inputs go once to every host, into the
      // same folder under its home; each case's folder comes back.
      std::string why;
      const std::optional<std::vector<std::string>> inputs = campaignInputs(*c, why);
      if (!inputs) return usageError(why);
      const fs::path ship = "ship";
      fs::create_directories(ship, ec);
      fs::copy_file(campaignFile, ship / "campaign.toml", fs::copy_options::overwrite_existing, ec);
      args = {"parallel", "--joblog", "joblog.txt", "--sshloginfile", sshLogins,
              "--workdir", "navsim-campaign", "--basefile", (ship / "campaign.toml").string()};
      if (isatty(STDERR_FILENO)) args.push_back("--bar");
      if (const char* ssh = std::getenv("NAVSIM_SSH")) args.insert(args.end(), {"--ssh", ssh});
      for (const std::string& f : *inputs) {
        fs::create_directories((ship / f).parent_path(), ec);
        fs::copy_file(fs::path(c->folder) / f, ship / f, fs::copy_options::overwrite_existing, ec);
        args.insert(args.end(), {"--basefile", (ship / f).string()});
      }
      if (o.jobs) args.insert(args.end(), {"--jobs", std::to_string(o.jobs)});
      args.insert(args.end(), {"--return", "cases/{}", "--cleanup",
                               caseCommand(*c, caseProgramPath, "ship/campaign.toml", "{}"), "::::", "pending.txt"});
    } else {
      // A Slurm job array: each task flies a chunk of the pending cases, one
      // after the other; sbatch --wait returns when the array has ended.
      const int chunk = o.chunk ? o.chunk : std::max(1, (toFly + 63) / 64);
      const int tasks = (toFly + chunk - 1) / chunk;
      const std::string script =
          "#!/bin/sh\n"
          "first=$(( (SLURM_ARRAY_TASK_ID - 1) * " + std::to_string(chunk) + " + 1 ))\n"
          "last=$(( SLURM_ARRAY_TASK_ID * " + std::to_string(chunk) + " ))\n"
          "sed -n \"${first},${last}p\" pending.txt | while read -r n; do\n  " +
          caseCommand(*c, caseProgramPath, campaignFile, "$n") + "\ndone\n";
      if (!nav::replaceFileAtomically((out / "slurm-task.sh").string(), script)) {
        std::fprintf(stderr, "navsim: cannot write '%s': %s\n", (out / "slurm-task.sh").c_str(), std::strerror(errno));
        return 2;
      }
      fs::create_directories(out / "logs", ec);
      args = {"sbatch", "--wait", "--quiet", "--array=1-" + std::to_string(tasks), "--chdir",
              out.string(), "--output", (out / "logs" / "task-%a.out").string(), "--job-name",
              "navsim-campaign", (out / "slurm-task.sh").string()};
    }
    const pid_t pid = startProgram(args);
    // The ssh engine's cases run elsewhere and cannot see the stop file: it
    // is told to stop itself.
    const int status = pid < 0 ? 127 : waitForEngine(pid, out, o.engine == "ssh");
    // GNU parallel counts the failed jobs in its status (those are in the
    // summary); 255 and a program that cannot start are the engine's own.
    // An engine stopped by the campaign's own interruption is no failure.
    const bool engineFailed =
        status == 127 || (o.engine != "slurm" && status == 255) || (o.engine == "slurm" && status != 0);
    if (engineFailed && !interruptSignal()) {
      std::fprintf(stderr, "navsim: the %s engine failed (%s, status %d)\n", o.engine.c_str(),
                   o.engine == "slurm" ? "sbatch" : "parallel", status);
      return 2;
    }
  }
  const int interrupted = interruptSignal();

  // The summary, in case order: each case's row, or what became of it.
  std::string summary = summaryHeader();
  std::string notFlown;
  for (size_t n = 1; n <= count; ++n) {
    const Case k = caseAt(*c, n);
    const fs::path folder = caseFolder(out.string(), k.number);
    const std::string row =
        fs::is_regular_file(folder / "row.csv", ec) ? readText((folder / "row.csv").string()) : std::string();
    if (!row.empty()) {
      summary += row;
      continue;
    }
    const std::string status = readText((folder / "status").string());
    const std::optional<int> code = wholeNumber(status.substr(0, status.find('\n')));
    const std::string err = tail(readText((folder / "stderr.txt").string()), 5);
    // A case that never started, or that the interruption ended, flies again next time.
    const bool stoppedBySignal = code && interrupted && (*code == 129 || *code == 130 || *code == 143 || *code == 137);
    if (!code || stoppedBySignal) {
      summary += missingRow(*c, k, Outcome::NotFlown,
                            interrupted ? "not flown: the campaign was interrupted" : "not flown");
      notFlown += folder.filename().string() + "\n";
    } else if (*code == 124 || *code == 137) {
      summary += missingRow(*c, k, Outcome::Timeout, "no end within " + shortest(c->caseTimeout) + " s");
    } else {
      summary += missingRow(*c, k, Outcome::Crash, "exit status " + std::to_string(*code) + (err.empty() ? "" : ": " + err));
    }
  }
  fs::remove(out / kStopFile, ec);
  // What is left to fly: nothing once the campaign has flown whole.
  if (notFlown.empty())
    fs::remove(out / "pending.txt", ec);
  else
    nav::replaceFileAtomically((out / "pending.txt").string(), notFlown);
  int error = 0;
  if (!nav::replaceFileAtomically((out / "summary.csv").string(), summary, &error)) {
    std::fprintf(stderr, "navsim: cannot write the summary '%s': %s\n", (out / "summary.csv").c_str(),
                 nav::outputErrorText(error).c_str());
    return 2;
  }
  const std::vector<SummaryRow> rows = readSummary(summary);
  const CampaignTotals totals = totalsOf(rows, c->gate);
  std::string reportError;
  if (program.report && !program.report(rows, *c, (out / "report.png").string(), reportError))
    std::fprintf(stderr, "navsim: warning: cannot write the report: %s\n", reportError.c_str());
  std::fputs(summaryParagraph(rows, totals, c->gate).c_str(), stdout);
  std::fflush(stdout);
  if (interrupted) {
    std::fprintf(stderr, "navsim: the campaign was interrupted; the same command flies the rest\n");
    return interruptStatus(interrupted);
  }
  return totals.gatePassed ? 0 : 1;
}

}  // namespace navsim
