// navsim --campaign as a user runs it: a mistake stops it with status 2
// before any flight; a case flies as --batch --fast does, byte for byte; the
// sample campaign through GNU parallel here, over ssh to two hosts (a script
// that stands for ssh, each host a folder) and as a job array on a real
// single-node Slurm started for the test, all three with the same summary;
// an interrupted campaign goes on where it stopped.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>
#include <sstream>
#include <string>
#include <vector>

#include "toolcheck.h"
#include "programrun.h"

namespace nav::cli {
namespace {

namespace fs = std::filesystem;

const std::string kSource = NAV_SOURCE_DIR;
const std::string kSampleCampaign = kSource + "/sample/campaign.toml";

std::string readWhole(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

int lineCount(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

// The sample campaign flown here by GNU parallel, once for the tests that
// compare with it.
const std::string& localSummary() {
  static const std::string summary = [] {
    Folder f;
    const Ran r = runProgram(NAVSIM_PROGRAM, {"--campaign", kSampleCampaign, "--out", "out", "--jobs", "2"}, f.path());
    EXPECT_EQ(r.status, 1) << r.err;  // the sample's gate asks for 90 %
    return f.read("out/summary.csv");
  }();
  return summary;
}

TEST(CampaignCommandLine, MistakesStopWithStatus2BeforeAnyFlight) {
  struct Bad {
    std::vector<std::string> args;
    std::string campaign;  // written to bad.toml when not empty
    std::string line;      // the first line of standard error
  };
  const std::string base =
      "plans = [\"Table1.txt\"]\n[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nheading = 0\n"
      "vspeed = 0\noxidiser = 3000\nfuel = 60\n";
  const std::vector<Bad> table = {
      {{"--campaign", "bad.toml", "--out", "out"}, base + "[grid]\nheading = [0, \"x\"]\n",
       "navsim: bad.toml:12: grid.heading: a number"},
      {{"--campaign", "bad.toml", "--out", "out"}, base + "[gate]\npass_share = 2\n[grid]\nheading = [0]\n",
       "navsim: bad.toml:12: gate.pass_share: a share from 0 to 1"},
      {{"--campaign", "missing.toml", "--out", "out"}, "", "navsim: cannot read the campaign file 'missing.toml'"},
      {{"--campaign", kSampleCampaign}, "", "navsim: --out DIR is needed"},
      {{"--campaign", kSampleCampaign, "--out", "out", "--engine", "cloud"}, "",
       "navsim: --engine takes local, ssh or slurm"},
      {{"--campaign", kSampleCampaign, "--out", "out", "--jobs", "0"}, "",
       "navsim: --jobs takes a whole number from 1 to 4096"},
      {{"--campaign", kSampleCampaign, "--out", "out", "--engine", "ssh"}, "",
       "navsim: --engine ssh needs --sshloginfile FILE"},
      {{"--campaign", kSampleCampaign, "--out", "out", "--case", "1"}, "",
       "navsim: --case goes with --campaign-case"},
      {{"--campaign-case", kSampleCampaign, "--out", "out", "--case", "13"}, "",
       "navsim: --case takes a case number from 1 to 12"},
      {{"--campaign", kSampleCampaign, "--out", "out", "--colour", "red"}, "", "navsim: unknown option '--colour'"},
  };
  for (const Bad& b : table) {
    SCOPED_TRACE(b.line);
    Folder f;
    if (!b.campaign.empty()) f.write("bad.toml", b.campaign);
    const Ran r = runProgram(NAVSIM_PROGRAM, b.args, f.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.firstLine(true), b.line);
    EXPECT_FALSE(f.has("out/cases"));
  }
}

TEST(CampaignCommandLine, ACaseFliesAsBatchModeFlies) {
  // The sample flight with its cursor file, for the whole 10800 s limit, as
  // one case that keeps its console, engine files and log.
  Folder f;
  fs::copy_file(kSource + "/sample/Table1.txt", f.path() / "Table1.txt");
  fs::copy_file(kSource + "/sample/curseur.txt", f.path() / "curseur.txt");
  f.write("one.toml",
          "plans = [\"Table1.txt\"]\ncursors = [\"curseur.txt\"]\n"
          "[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nvspeed = 0\noxidiser = 3000\nfuel = 60\n"
          "[grid]\nheading = [0]\n[keep]\noutputs = [\"console\", \"engines\", \"log\"]\n");
  const Ran c = runProgram(NAVSIM_PROGRAM, {"--campaign-case", "one.toml", "--case", "1", "--out", "out"}, f.path());
  ASSERT_EQ(c.status, 0) << c.err;
  fs::create_directory(f.path() / "batch");
  fs::copy_file(kSource + "/sample/Table1.txt", f.path() / "batch/Table1.txt");
  const Ran b = runProgram(NAVSIM_PROGRAM,
                           {"--batch", "--fast", "--altitude", "0", "--north", "0", "--east", "0", "--speed", "0",
                            "--heading", "0", "--vspeed", "0", "--oxidiser", "3000", "--fuel", "60", "--cursor",
                            "../curseur.txt", "--press", "conversion", "--press", "plan", "--press", "start"},
                           f.path() / "batch");
  ASSERT_EQ(b.status, 0) << b.err;
  const fs::path one = f.path() / "out/cases/000001";
  EXPECT_EQ(readWhole(one / "console.txt"), b.out);
  for (const char* name : {"mot1.txt", "mot2.txt", "mot3.txt", "mot4.txt", "mot5.txt", "mot6.txt", "mot7.txt",
                           "mot8.txt", "carte.txt", "trajectoire.txt", "cheminspatial.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readWhole(one / name), readWhole(f.path() / "batch" / name));
  }
  const std::string row = readWhole(one / "row.csv");
  EXPECT_NE(row.find(",cursor_stop,,ground,1200.2"), std::string::npos) << row;

  // navsim-case, which the engines call for such a case, flies it the same.
  const Ran k = runProgram(NAVSIM_CASE_PROGRAM, {"--campaign-case", "one.toml", "--case", "1", "--out", "bycase"},
                           f.path());
  ASSERT_EQ(k.status, 0) << k.err;
  const fs::path other = f.path() / "bycase/cases/000001";
  for (const char* name : {"row.csv", "console.txt", "mot1.txt", "mot5.txt", "mot8.txt", "carte.txt",
                           "trajectoire.txt", "cheminspatial.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(readWhole(other / name), readWhole(one / name));
  }
}

// navsim-case: the same mistakes as navsim --campaign-case, with the same
// first line, and no toolkit library loaded at its start.
TEST(CampaignCommandLine, TheCaseProgramSaysMistakesAsNavsimAndLoadsNoToolkit) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> table = {
      {{"--campaign-case", kSampleCampaign, "--out", "out", "--case", "13"},
       "navsim: --case takes a case number from 1 to 12"},
      {{"--campaign-case", kSampleCampaign, "--out", "out", "--case", "x"},
       "navsim: --case takes a case number from 1 to 12"},
      {{"--campaign-case", "missing.toml", "--out", "out", "--case", "1"},
       "navsim: cannot read the campaign file 'missing.toml'"},
      {{"--campaign-case", kSampleCampaign, "--case", "1"}, "navsim: --out DIR is needed"},
      {{"--campaign-case", kSampleCampaign, "--out", "out", "--colour", "red"}, "navsim: unknown option '--colour'"},
  };
  for (const auto& [args, line] : table) {
    SCOPED_TRACE(line);
    Folder f;
    for (const char* program : {NAVSIM_PROGRAM, NAVSIM_CASE_PROGRAM}) {
      const Ran r = runProgram(program, args, f.path());
      EXPECT_EQ(r.status, 2) << program;
      EXPECT_EQ(r.firstLine(true), line) << program;
    }
    EXPECT_FALSE(f.has("out/cases"));
  }
  if (!navHaveProgram("ldd")) NAV_SKIP_WITHOUT_TOOL("no ldd to list the libraries");
  Folder f;
  const Ran ldd = runProgram("/bin/sh", {"-c", std::string("ldd '") + NAVSIM_CASE_PROGRAM + "'"}, f.path());
  EXPECT_EQ(ldd.status, 0) << ldd.err;
  EXPECT_EQ(ldd.out.find("libQt"), std::string::npos) << ldd.out;
}

TEST(CampaignEngines, LocalSummaryReportAndResume) {
  Folder f;
  const Ran first = runProgram(NAVSIM_PROGRAM, {"--campaign", kSampleCampaign, "--out", "out", "--jobs", "2"}, f.path());
  ASSERT_EQ(first.status, 1) << first.err;
  const std::string summary = f.read("out/summary.csv");
  EXPECT_EQ(summary, localSummary());
  EXPECT_EQ(lineCount(summary), 13);
  EXPECT_EQ(first.out.substr(0, 50), "12 cases: 7 passed, 5 failed, 0 invalid (end_condi");
  EXPECT_EQ(f.read("out/report.png").substr(1, 3), "PNG");
  // A case that keeps only its row leaves nothing else.
  for (const auto& e : fs::directory_iterator(f.path() / "out/cases/000004"))
    EXPECT_TRUE(e.path().filename() == "row.csv" || e.path().filename() == "status" ||
                e.path().filename() == "stderr.txt")
        << e.path();

  // Interrupted before cases 3 and 7 were flown: only those fly again.
  fs::remove(f.path() / "out/cases/000003/row.csv");
  fs::remove_all(f.path() / "out/cases/000007");
  fs::remove(f.path() / "out/summary.csv");
  const Ran again = runProgram(NAVSIM_PROGRAM, {"--campaign", kSampleCampaign, "--out", "out"}, f.path());
  EXPECT_EQ(again.status, 1);
  EXPECT_EQ(again.firstLine(true), "navsim: 12 cases, 2 to fly (local engine)");
  EXPECT_EQ(f.read("out/summary.csv"), summary);

  // Once whole, nothing is left pending.
  EXPECT_FALSE(f.has("out/pending.txt"));

  // A gate the sample meets: status 0 (in a folder of its own: the folder
  // of the stricter campaign is not this one's).
  std::string lenient = readWhole(kSampleCampaign);
  lenient.replace(lenient.find("pass_share = 0.9"), 16, "pass_share = 0.5");
  f.write("lenient.toml", lenient);
  fs::copy_file(kSource + "/sample/Table1.txt", f.path() / "Table1.txt");
  EXPECT_EQ(runProgram(NAVSIM_PROGRAM, {"--campaign", "lenient.toml", "--out", "out"}, f.path()).status, 2);
  EXPECT_EQ(runProgram(NAVSIM_PROGRAM, {"--campaign", "lenient.toml", "--out", "out2"}, f.path()).status, 0);
}

// A case that runs past case_timeout is stopped and reported; the others go on.
// The limit is chosen from the short case's own time on this machine, as it
// is loaded now (a sanitized build flies several times slower): three times
// that, in whole seconds. The whole flight with every output takes some
// twelve times the short case.
TEST(CampaignEngines, ACaseOutOfTimeIsReportedAndTheRestGoOn) {
  Folder f;
  fs::copy_file(kSource + "/sample/Table1.txt", f.path() / "Table1.txt");
  // Case 1: a whole 10800 s flight writing every output; case 2: stopped by
  // its cursor at 10 s.
  f.write("stop.txt", "10 270 110\n");
  const std::string campaign =
      "plans = [\"Table1.txt\"]\ncursors = [\"\", \"stop.txt\"]\n"
      "[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nheading = 0\nvspeed = 0\nfuel = 60\n"
      "[grid]\noxidiser = [3000]\n"
      "[keep]\noutputs = [\"telemetry\", \"track\", \"plot\", \"engines\", \"log\", \"console\"]\n";
  f.write("short.toml", campaign);
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(runProgram(NAVSIM_PROGRAM, {"--campaign-case", "short.toml", "--case", "2", "--out", "short"}, f.path()).status, 0);
  const double shortSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string limit = std::to_string(std::max(1, static_cast<int>(std::ceil(3 * shortSeconds))));

  f.write("slow.toml", "case_timeout = " + limit + "\n" + campaign);
  const Ran r = runProgram(NAVSIM_PROGRAM, {"--campaign", "slow.toml", "--out", "out"}, f.path());
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string summary = f.read("out/summary.csv");
  if (summary.find("\n1,Table1.txt,,0,0,0,0,0,0,3000,60,time_limit,") != std::string::npos)
    GTEST_SKIP() << "skipped: this machine flew the whole flight with every output within " << limit << " s";
  EXPECT_NE(summary.find("\n1,Table1.txt,,0,0,0,0,0,0,3000,60,timeout,no end within " + limit + " s,"),
            std::string::npos)
      << summary;
  EXPECT_NE(summary.find("\n2,Table1.txt,stop.txt,0,0,0,0,0,0,3000,60,cursor_stop,,ground,10.4,1,"), std::string::npos)
      << summary;
  EXPECT_TRUE(f.has("out/cases/000002/flight.png"));
  EXPECT_TRUE(f.has("out/cases/000002/track.gpx"));
}

// A case whose program fails (here: its row cannot be written, a folder
// stands in its place) is reported with its exit status and the tail of its
// standard error; the other cases are flown.
TEST(CampaignEngines, ACaseThatFailsIsReportedWithItsErrorAndTheRestGoOn) {
  Folder f;
  ASSERT_EQ(runProgram(NAVSIM_PROGRAM, {"--campaign", kSampleCampaign, "--out", "out"}, f.path()).status, 1);
  fs::remove(f.path() / "out/cases/000002/row.csv");
  fs::create_directories(f.path() / "out/cases/000002/row.csv");
  const Ran r = runProgram(NAVSIM_PROGRAM, {"--campaign", kSampleCampaign, "--out", "out"}, f.path());
  EXPECT_EQ(r.status, 1) << r.err;
  const std::vector<std::string> lines = [&] {
    std::vector<std::string> v;
    std::istringstream in(f.read("out/summary.csv"));
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
  }();
  ASSERT_EQ(lines.size(), 13u);
  EXPECT_EQ(lines[2].rfind("2,Table1.txt,,0,0,0,0,0,0,3000,60,crash,exit status 1: navsim: cannot write the summary row in ", 0),
            0u)
      << lines[2];
  EXPECT_NE(lines[2].find(",fail,crash: "), std::string::npos) << lines[2];
  std::istringstream local(localSummary());
  std::string expected;
  for (int i = 0; i < 2; ++i) std::getline(local, expected);
  EXPECT_EQ(lines[1], expected);  // case 1 flew as ever
}

TEST(CampaignEngines, OverSshToTwoHostsGivesTheSameSummary) {
  if (!navHaveProgram("parallel") || !navHaveProgram("rsync"))
    NAV_SKIP_WITHOUT_TOOL("GNU parallel or rsync is not installed (scripts/setup.sh test installs them)");
  Folder f;
  fs::create_directories(f.path() / "hosts");
  f.write("logins", "1/hosta\n1/hostb\n");
  const Ran r = runProgram(NAVSIM_PROGRAM,
                           {"--campaign", kSampleCampaign, "--out", "out", "--engine", "ssh", "--sshloginfile", "logins"},
                           f.path(),
                           {{"NAVSIM_SSH", kSource + "/tests/cli/scripts/fakessh.sh"},
                            {"FAKESSH_ROOT", (f.path() / "hosts").string()}});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(f.read("out/summary.csv"), localSummary()) << r.err;
  // Both hosts flew cases in their own folders.
  for (const char* host : {"hosta", "hostb"})
    EXPECT_TRUE(fs::exists(f.path() / "hosts" / host / "navsim-campaign" / "cases")) << host;
}

TEST(CampaignEngines, OnASlurmJobArrayGivesTheSameSummary) {
  Folder f;
  const std::string script = kSource + "/scripts/slurm-local.sh";
  const fs::path cluster = f.path() / "slurm";
  const Ran start = runProgram("/bin/bash", {script, "start", cluster.string()}, f.path());
  if (start.status != 0) {
    runProgram("/bin/bash", {script, "stop", cluster.string()}, f.path());
    // Only root can start the daemons; short of that, Slurm or munge missing
    // or a daemon that does not come up fails under CI.
    if (start.status == 5) GTEST_SKIP() << "skipped: " << start.firstLine(true);
    NAV_SKIP_WITHOUT_TOOL("no Slurm cluster could be started here: " << start.firstLine(true));
  }
  const std::string conf = start.firstLine(false);
  const Ran r = runProgram(NAVSIM_PROGRAM,
                           {"--campaign", kSampleCampaign, "--out", "out", "--engine", "slurm", "--slurm-chunk", "3"},
                           f.path(), {{"SLURM_CONF", conf}});
  runProgram("/bin/bash", {script, "stop", cluster.string()}, f.path());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(f.read("out/summary.csv"), localSummary());
  EXPECT_FALSE(f.has("out/pending.txt"));
  EXPECT_TRUE(f.has("out/logs/task-4.out"));  // 12 cases in chunks of 3
  EXPECT_FALSE(f.has("out/logs/task-5.out"));
}

// A small campaign of two short cases over the sample plan, for the tests of
// what a campaign reads and where it writes.
const std::string kShortCampaign =
    "time_limit = 4\nplans = [\"Table1.txt\"]\ncursors = [\"\"]\n"
    "[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nheading = 0\nvspeed = 0\nfuel = 60\n"
    "[grid]\noxidiser = [3000, 2900]\n";

// An output folder holds one campaign's results: a changed campaign, plan or
// cursor is never resumed from the old rows, and a folder that is not a
// campaign's is never written into. Every file a campaign reads is there, and
// a regular file, before any case flies.
TEST(CampaignCommandLine, AFolderHoldsOneCampaignAndItsInputsAreCheckedFirst) {
  struct Row {
    std::string what;
    std::function<void(Folder&)> change;  // after a first complete run into out/
    std::string line;                     // the first line of standard error, "*" at its end for a prefix
  };
  const std::vector<Row> table = {
      {"the oxidiser values changed",
       [](Folder& f) {
         std::string t = f.read("c.toml");
         t.replace(t.find("2900"), 4, "2800");
         f.write("c.toml", t);
       },
       "navsim: the folder 'out' holds the results of another campaign: the campaign file changed since; give "
       "another --out folder, or remove this one to fly the campaign again"},
      {"the plan changed",
       [](Folder& f) { f.write("Table1.txt", f.read("Table1.txt") + "\n"); },
       "navsim: the folder 'out' holds the results of another campaign: the plan file 'Table1.txt' changed since*"},
      {"the fingerprint is from another release",
       [](Folder& f) {
         std::string t = f.read("out/fingerprint.txt");
         const size_t at = t.find("release ") + 8;
         t.replace(at, t.find('\n', at) - at, "navsim-0.1");
         f.write("out/fingerprint.txt", t);
       },
       "navsim: the folder 'out' holds the results of another campaign: the program's release (navsim-0.1, now *"},
      {"a folder that is not a campaign's",
       [](Folder& f) {
         fs::remove_all(f.path() / "out");
         fs::create_directories(f.path() / "out/cases/000001");
         f.write("out/cases/000001/row.csv", "1,foreign\n");
         f.write("out/joblog.txt", "mine\n");
       },
       "navsim: 'out' is not a campaign's output folder (it has no fingerprint.txt): give a new or empty folder"},
      {"a plan file missing",
       [](Folder& f) {
         fs::remove_all(f.path() / "out");
         fs::remove(f.path() / "Table1.txt");
       },
       "navsim: c.toml: cannot read the plan file 'Table1.txt': No such file or directory"},
      {"a cursor file missing",
       [](Folder& f) {
         fs::remove_all(f.path() / "out");
         std::string t = f.read("c.toml");
         t.replace(t.find("cursors = [\"\"]"), 14, "cursors = [\"\", \"gone.txt\"]");
         f.write("c.toml", t);
       },
       "navsim: c.toml: cannot read the cursor file 'gone.txt': No such file or directory"},
      {"a cursor that is a pipe without a writer",
       [](Folder& f) {
         fs::remove_all(f.path() / "out");
         ASSERT_EQ(::mkfifo((f.path() / "fifo.txt").c_str(), 0600), 0);
         std::string t = f.read("c.toml");
         t.replace(t.find("cursors = [\"\"]"), 14, "cursors = [\"fifo.txt\"]");
         f.write("c.toml", t);
       },
       "navsim: c.toml: cannot read the cursor file 'fifo.txt': not a regular file"},
      {"a campaign file that is a pipe without a writer",
       [](Folder& f) {
         fs::remove_all(f.path() / "out");
         fs::remove(f.path() / "c.toml");
         ASSERT_EQ(::mkfifo((f.path() / "c.toml").c_str(), 0600), 0);
       },
       "navsim: cannot read the campaign file 'c.toml': not a regular file"},
  };
  for (const Row& row : table) {
    SCOPED_TRACE(row.what);
    Folder f;
    fs::copy_file(kSource + "/sample/Table1.txt", f.path() / "Table1.txt");
    f.write("c.toml", kShortCampaign);
    const Ran first = runProgram(NAVSIM_PROGRAM, {"--campaign", "c.toml", "--out", "out"}, f.path());
    ASSERT_LE(first.status, 1) << first.err;
    const std::string summary = f.read("out/summary.csv");
    row.change(f);
    const bool hadFolder = f.has("out");
    const std::string joblog = hadFolder ? f.read("out/joblog.txt") : "";
    const auto started = std::chrono::steady_clock::now();
    const Ran again = runProgram(NAVSIM_PROGRAM, {"--campaign", "c.toml", "--out", "out"}, f.path());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));  // never waits for a writer
    EXPECT_EQ(again.status, 2) << again.err;
    const std::string line = again.firstLine(true);
    if (row.line.back() == '*')
      EXPECT_EQ(line.substr(0, row.line.size() - 1), row.line.substr(0, row.line.size() - 1)) << line;
    else
      EXPECT_EQ(line, row.line);
    // Nothing was flown or written: the folder is as it was, or not there.
    if (hadFolder) {
      EXPECT_EQ(f.read("out/joblog.txt"), joblog);
      if (f.has("out/summary.csv")) {
        EXPECT_EQ(f.read("out/summary.csv"), summary);
      }
    } else {
      EXPECT_FALSE(f.has("out"));
    }
  }
}

// A summary that cannot be written (here a folder stands in its place, as a
// full disk would refuse it) is said with the file and a status of 2, and no
// totals are printed as if it had been.
TEST(CampaignEngines, ASummaryThatCannotBeWrittenIsAnError) {
  Folder f;
  fs::copy_file(kSource + "/sample/Table1.txt", f.path() / "Table1.txt");
  f.write("c.toml", kShortCampaign);
  ASSERT_LE(runProgram(NAVSIM_PROGRAM, {"--campaign", "c.toml", "--out", "out"}, f.path()).status, 1);
  fs::remove(f.path() / "out/summary.csv");
  fs::create_directories(f.path() / "out/summary.csv");
  const Ran r = runProgram(NAVSIM_PROGRAM, {"--campaign", "c.toml", "--out", "out"}, f.path());
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("navsim: cannot write the summary '"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("/out/summary.csv': "), std::string::npos) << r.err;
  EXPECT_EQ(r.out, "");
}

// SIGTERM, SIGINT or SIGHUP stop a campaign: no case starts after it, the
// case in flight ends and keeps its row, the summary and the report say what
// flew and what did not, and the status is 128 + n; the same command then
// flies the rest, and the summary is a whole run's.
TEST(CampaignEngines, ASignalStopsTheCampaignWithASummaryOfWhatFlew) {
  if (!navHaveProgram("parallel")) NAV_SKIP_WITHOUT_TOOL("GNU parallel is not installed");
  // Whole flights keeping their console, flown one at a time.
  const std::string campaign =
      "plans = [\"Table1.txt\"]\n"
      "[initial]\naltitude = 0\nnorth = 0\neast = 0\nspeed = 0\nheading = 0\nvspeed = 0\nfuel = 60\n"
      "[grid]\noxidiser = [3000, 2990, 2980, 2970, 2960, 2950]\n"
      "[keep]\noutputs = [\"console\"]\n";
  std::string whole;
  for (const int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    Folder f;
    fs::copy_file(kSource + "/sample/Table1.txt", f.path() / "Table1.txt");
    f.write("c.toml", campaign);
    const Ran r = runProgram(NAVSIM_PROGRAM, {"--campaign", "c.toml", "--out", "out", "--jobs", "1"}, f.path(), {},
                             [&](int pid, const fs::path&) {
                               // Once the first case is flying.
                               for (int i = 0; i < 600 && !fs::exists(f.path() / "out/cases/000001"); ++i)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(20));
                               ::kill(pid, sig);
                             });
    EXPECT_EQ(r.status, 128 + sig) << r.err;
    const std::string summary = f.read("out/summary.csv");
    EXPECT_EQ(lineCount(summary), 7) << summary;
    EXPECT_EQ(summary.find("\n1,Table1.txt,,0,0,0,0,0,0,3000,60,not_flown"), std::string::npos) << summary;
    EXPECT_NE(summary.find("not flown: the campaign was interrupted"), std::string::npos) << summary;
    EXPECT_EQ(f.read("out/report.png").substr(1, 3), "PNG");
    EXPECT_FALSE(f.read("out/pending.txt").empty());
    EXPECT_FALSE(f.has("out/stopping"));

    const Ran rest = runProgram(NAVSIM_PROGRAM, {"--campaign", "c.toml", "--out", "out"}, f.path());
    EXPECT_LE(rest.status, 1) << rest.err;
    const std::string after = f.read("out/summary.csv");
    EXPECT_EQ(after.find("not_flown"), std::string::npos) << after;
    EXPECT_FALSE(f.has("out/pending.txt"));
    if (whole.empty()) whole = after;
    EXPECT_EQ(after, whole);
  }
}

}  // namespace
}  // namespace nav::cli
