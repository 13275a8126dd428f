#include "navsim/campaign/campaignmain.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
#include "navsim/campaign/campaignsummary.h"

namespace navsim {

namespace fs = std::filesystem;

namespace {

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

// Runs argv, waits, and gives its exit status (127 when it cannot start).
int runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) return 127;
  if (pid == 0) {
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "navsim: cannot start %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The shell command that flies one case, named by the folder name {} of
// pending.txt, in the campaign's output folder: its standard error and exit
// status stay beside its row, and the case timeout kills it.
std::string caseCommand(const Campaign& c, const std::string& program, const std::string& campaignFile,
                        const std::string& name) {
  const std::string folder = "cases/" + name;
  char limit[32];
  std::snprintf(limit, sizeof limit, "%.0f", c.caseTimeout);
  return "mkdir -p " + folder + " && timeout -k 5 " + limit + " " + quoted(program) + " --campaign-case " +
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

int campaignMain(int argc, char** argv, Board& board, ReportWriter report) {
  CampaignOptions o;
  if (const std::optional<std::string> why = readOptions(argc, argv, o)) return usageError(*why);
  if (o.oneCase) return flyOneCase(o, board);

  const std::optional<Campaign> c = loadOrSay(o.campaign);
  if (!c) return 2;
  const std::vector<Case> cases = expandCases(*c);
  std::error_code ec;
  fs::create_directories(o.out, ec);
  const fs::path out = fs::absolute(o.out);
  if (ec || !fs::is_directory(out)) return usageError("cannot make the output folder '" + o.out + "'");
  const std::string program = caseProgram(*c, selfPath());
  const std::string campaignFile = fs::absolute(o.campaign).string();
  const std::string sshLogins = o.sshLogins.empty() ? std::string() : fs::absolute(o.sshLogins).string();

  // The cases still to fly: those without a row (an interrupted campaign
  // goes on from where it stopped; crashed and timed-out cases fly again).
  std::string pending;
  int toFly = 0;
  for (const Case& k : cases) {
    const fs::path folder = caseFolder(out.string(), k.number);
    if (fs::is_regular_file(folder / "row.csv", ec)) continue;
    fs::remove(folder / "status", ec);
    pending += folder.filename().string() + "\n";
    ++toFly;
  }
  {
    std::ofstream(out / "pending.txt", std::ios::binary | std::ios::trunc) << pending;
  }
  std::fprintf(stderr, "navsim: %zu cases, %d to fly (%s engine)\n", cases.size(), toFly, o.engine.c_str());

  if (toFly > 0 && ::chdir(out.c_str()) == 0) {
    int status = 0;
    if (o.engine == "local") {
      std::vector<std::string> args = {"parallel", "--joblog", "joblog.txt"};
      if (isatty(STDERR_FILENO)) args.push_back("--bar");
      if (o.jobs) args.insert(args.end(), {"--jobs", std::to_string(o.jobs)});
      args.insert(args.end(), {caseCommand(*c, program, campaignFile, "{}"), "::::", "pending.txt"});
      status = runProgram(args);
    } else if (o.engine == "ssh") {
      // The campaign file and its inputs go once to every host, into the
      // same folder under its home; each case's folder comes back.
      std::string why;
      const std::optional<std::vector<std::string>> inputs = campaignInputs(*c, why);
      if (!inputs) return usageError(why);
      const fs::path ship = "ship";
      fs::create_directories(ship, ec);
      fs::copy_file(campaignFile, ship / "campaign.toml", fs::copy_options::overwrite_existing, ec);
      std::vector<std::string> args = {"parallel", "--joblog", "joblog.txt", "--sshloginfile", sshLogins,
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
                               caseCommand(*c, program, "ship/campaign.toml", "{}"), "::::", "pending.txt"});
      status = runProgram(args);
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
          caseCommand(*c, program, campaignFile, "$n") + "\ndone\n";
      std::ofstream(out / "slurm-task.sh", std::ios::binary | std::ios::trunc) << script;
      fs::create_directories(out / "logs", ec);
      status = runProgram({"sbatch", "--wait", "--quiet", "--array=1-" + std::to_string(tasks), "--chdir",
                           out.string(), "--output", (out / "logs" / "task-%a.out").string(), "--job-name",
                           "navsim-campaign", (out / "slurm-task.sh").string()});
    }
    // GNU parallel counts the failed jobs in its status (those are in the
    // summary); 255 and a program that cannot start are the engine's own.
    if (status == 127 || (o.engine != "slurm" && status == 255) || (o.engine == "slurm" && status != 0)) {
      std::fprintf(stderr, "navsim: the %s engine failed (%s, status %d)\n", o.engine.c_str(),
                   o.engine == "slurm" ? "sbatch" : "parallel", status);
      return 2;
    }
  }

  // The summary, in case order: each case's row, or what became of it.
  std::string summary = summaryHeader();
  for (const Case& k : cases) {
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
    if (code && (*code == 124 || *code == 137))
      summary += missingRow(*c, k, Outcome::Timeout, "no end within " + shortest(c->caseTimeout) + " s");
    else
      summary += missingRow(*c, k, Outcome::Crash,
                            (code ? "exit status " + std::to_string(*code) : std::string("not flown")) +
                                (err.empty() ? "" : ": " + err));
  }
  std::ofstream(out / "summary.csv", std::ios::binary | std::ios::trunc) << summary;
  const std::vector<SummaryRow> rows = readSummary(summary);
  const CampaignTotals totals = totalsOf(rows, c->gate);
  std::string reportError;
  if (report && !report(rows, *c, (out / "report.png").string(), reportError))
    std::fprintf(stderr, "navsim: warning: cannot write the report: %s\n", reportError.c_str());
  std::fputs(summaryParagraph(rows, totals, c->gate).c_str(), stdout);
  std::fflush(stdout);
  return totals.gatePassed ? 0 : 1;
}

}  // namespace navsim
