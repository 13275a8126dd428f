// Campaigns: what one case costs, and what each engine adds per case.
//
//   Case         a full 10800 s flight that keeps only its summary row, as
//                the engines fly it (`navsim-case`, without Qt), process
//                start included: CPU seconds per case (its goal: at most
//                0.1, printed after the run) and flights per core-second.
//   CaseOf/N     the same case as the last of a campaign of N cases: a case
//                is computed from its number alone, so it costs the same in
//                a campaign of any size (goal: at most twice the case of a
//                12-case campaign, printed after the run), CPU seconds and
//                peak memory of the case's process.
//   CaseQt       the same case flown by `navsim --campaign-case`, which
//                loads Qt at its start (the engines' way for a case that
//                keeps its track files or its plot).
//   Local/N      a 100-case campaign of such flights through GNU parallel
//                with N jobs: wall seconds, and the engine's CPU per case
//                beyond the flights' own (overhead_cpu_s). The speed-up of 2
//                jobs over 1 on two cores is printed after the run (goal:
//                1.8 or more).
//   Ssh          20 cases over the ssh path to two hosts on this machine (the
//                tests' stand-in for ssh): CPU per case beyond the flights'.
//   Slurm        20 cases as a job array on a single-node Slurm started for
//                the benchmark (root only; skipped otherwise): wall seconds
//                per case beyond the flights'.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kSource = NAV_SOURCE_DIR;
const std::string kProgram = NAVSIM_PROGRAM;
const std::string kCaseProgram = NAVSIM_CASE_PROGRAM;

double childrenCpu() {
  rusage u{};
  getrusage(RUSAGE_CHILDREN, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

// A folder with the sample plan and a campaign of `cases` full flights, each
// from a heading of its own.
class CampaignFolder {
 public:
  explicit CampaignFolder(int cases) {
    dir_ = fs::temp_directory_path() / ("navsim-bench-campaign-" + std::to_string(getpid()) + "-" +
                                        std::to_string(counter_++));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(kSource + "/sample/Table1.txt", dir_ / "Table1.txt");
    std::ofstream(dir_ / "c.toml") << "plans = [\"Table1.txt\"]\ncase_timeout = 600\n[initial]\naltitude = 0\n"
                                      "north = 0\neast = 0\nspeed = 0\nvspeed = 0\noxidiser = 3000\nfuel = 60\n"
                                      "[grid]\nheading = { from = 0, to = "
                                   << cases - 1 << ", step = 1 }\n";
  }
  ~CampaignFolder() { fs::remove_all(dir_); }
  const fs::path& path() const { return dir_; }
  // Runs a shell command in the folder; its exit status.
  int run(const std::string& command) const {
    return std::system(("cd '" + dir_.string() + "' && " + command + " >/dev/null 2>&1").c_str());
  }

 private:
  static inline int counter_ = 0;
  fs::path dir_;
};

// CPU seconds of one case, measured once per process for the engines' overhead.
double caseCpu() {
  static const double cpu = [] {
    CampaignFolder f(3);
    const double c0 = childrenCpu();
    for (int k = 1; k <= 3; ++k)
      f.run("'" + kCaseProgram + "' --campaign-case c.toml --case " + std::to_string(k) + " --out out");
    return (childrenCpu() - c0) / 3;
  }();
  return cpu;
}

double caseCpuPerFlight = 0;  // of Case, for the line against its goal

void flyCases(benchmark::State& state, const std::string& program) {
  CampaignFolder f(1000);
  int k = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = childrenCpu();
    const auto t0 = std::chrono::steady_clock::now();
    f.run("'" + program + "' --campaign-case c.toml --case " + std::to_string(++k % 1000 + 1) + " --out out");
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    cpu += childrenCpu() - c0;
  }
  state.counters["cpu_s"] = cpu / state.iterations();
  state.counters["flights_per_core_s"] = state.iterations() / cpu;
}

void Case(benchmark::State& state) {
  flyCases(state, kCaseProgram);
  caseCpuPerFlight = state.counters["cpu_s"];
}
BENCHMARK(Case)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// Runs argv to its end: the process's own CPU seconds and peak memory (MB).
std::pair<double, double> runMeasured(const std::vector<std::string>& args, const fs::path& folder) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  rusage u{};
  wait4(pid, &status, 0, &u);
  return {u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6,
          u.ru_maxrss / 1024.0};
}

std::map<int64_t, double> caseOfCpu;

void CaseOf(benchmark::State& state) {
  const int cases = static_cast<int>(state.range(0));
  CampaignFolder f(cases);
  double cpu = 0, peak = 0;
  for (auto _ : state) {
    const auto [c, mb] = runMeasured({kCaseProgram, "--campaign-case", "c.toml", "--case", std::to_string(cases),
                                      "--out", "out"},
                                     f.path());
    cpu += c;
    peak = std::max(peak, mb);
    state.SetIterationTime(c);
  }
  state.counters["cpu_s"] = cpu / state.iterations();
  state.counters["peak_mb"] = peak;
  caseOfCpu[cases] = cpu / state.iterations();
}
BENCHMARK(CaseOf)->Arg(12)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void CaseQt(benchmark::State& state) { flyCases(state, kProgram); }
BENCHMARK(CaseQt)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

std::map<int, double> localWall;

// A whole campaign through an engine: wall time and the CPU per case beyond
// the flights' own.
void campaign(benchmark::State& state, int cases, const std::string& options, const std::string& env = {}) {
  const double flight = caseCpu();
  double wall = 0, cpu = 0;
  for (auto _ : state) {
    CampaignFolder f(cases);
    const double c0 = childrenCpu();
    const auto t0 = std::chrono::steady_clock::now();
    const int status = f.run(env + " '" + kProgram + "' --campaign c.toml --out out " + options);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    cpu = childrenCpu() - c0;
    state.SetIterationTime(wall);
    if (status != 0) state.SkipWithError("the campaign did not pass");
  }
  state.counters["wall_per_case_s"] = wall / cases;
  state.counters["overhead_cpu_s"] = cpu / cases - flight;
  state.counters["flight_cpu_s"] = flight;
}

void Local(benchmark::State& state) {
  const int jobs = static_cast<int>(state.range(0));
  campaign(state, 100, "--jobs " + std::to_string(jobs));
  localWall[jobs] = state.iterations() ? state.counters["wall_per_case_s"] * 100 : 0;
}
BENCHMARK(Local)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void Ssh(benchmark::State& state) {
  CampaignFolder hosts(1);
  std::ofstream(hosts.path() / "logins") << "1/hosta\n1/hostb\n";
  campaign(state, 20, "--engine ssh --sshloginfile '" + (hosts.path() / "logins").string() + "'",
           "NAVSIM_SSH='" + kSource + "/tests/cli/scripts/fakessh.sh' FAKESSH_ROOT='" + hosts.path().string() + "'");
}
BENCHMARK(Ssh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void Slurm(benchmark::State& state) {
  CampaignFolder cluster(1);
  const std::string script = "bash '" + kSource + "/scripts/slurm-local.sh' ";
  const std::string dir = (cluster.path() / "slurm").string();
  if (cluster.run(script + "start '" + dir + "'") != 0) {
    cluster.run(script + "stop '" + dir + "'");
    for (auto _ : state) state.SkipWithError("skipped: no Slurm cluster could be started here");
    return;
  }
  campaign(state, 20, "--engine slurm --slurm-chunk 5", "SLURM_CONF='" + dir + "/slurm.conf'");
  // The daemons' work is not the program's child: the wall time per case
  // beyond a flight's CPU is the overhead here.
  state.counters.erase("overhead_cpu_s");
  state.counters["overhead_wall_s"] = state.counters["wall_per_case_s"] - caseCpu();
  cluster.run(script + "stop '" + dir + "'");
}
BENCHMARK(Slurm)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (caseCpuPerFlight > 0)
    std::printf("a case that keeps only its summary: %.3f s of CPU, process start included (goal: at most 0.1 s)\n",
                caseCpuPerFlight);
  if (caseOfCpu.count(12) && caseOfCpu.count(1000000))
    std::printf("the last case of a campaign of 1000000 cases: %.3f s of CPU, %.2fx the last of 12 (goal: at most 2x)\n",
                caseOfCpu[1000000], caseOfCpu[1000000] / caseOfCpu[12]);
  if (localWall[1] > 0 && localWall[2] > 0)
    std::printf("campaign of 100 cases: 2 jobs %.2fx as fast as 1 job (goal: 1.8x on two idle cores)\n",
                localWall[1] / localWall[2]);
  return 0;
}
