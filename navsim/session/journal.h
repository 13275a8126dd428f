#pragma once
// The session journal: everything a session's results depend on, in order,
// as a line-oriented text that a person can read and a script can write.
// Flying a journal again (replay.h) gives back every cycle's panel, readouts,
// status line and files exactly: the physics uses a fixed step, and the only
// input during a run is the cursor read once per cycle.
//
//   navsim-journal 2                    the format and its version
//   program navsim-1.0.0+52-g1a2b3c4    the program that wrote it: its release,
//                                       then its build
//   separator ,                         the locale's decimal separator
//   pace 10                             the window's speed (1, 2, 5, 10, 100 or
//                                       max) from the next run on ...
//   press start                         a button (its --press name) ...
//   edit 1 "0"                          ... with the eight edit texts then
//   file cheminspatial.txt "0 0 300\n"  the bytes a press read ...
//   file Table1.txt unreadable 2        ... or the error number that stopped it
//   clock 1734449000123                 the run's wall-clock start, ms since 1970
//                                       UTC (the track files' and NMEA's time)
//   c 1 270 110                         cursor at a cycle of the run, panel pixels,
//   c 9 out 1500 20                     over the window or not ("out"), written
//                                       when it changes (a run starts at 0 0)
//   pace max 412                        ... or from a cycle of the run on (the
//   pause 530                           status line at that cycle's end); the
//   resume 530                          pause, and its end, at a cycle
//   cycles 300                          cycles flown so far (at every flush)
//   end stop 3191                       how the run ended, after how many cycles:
//                                       time, stop (the stop mark), closed (the
//                                       window), stopped (the stop key),
//                                       interrupted (a signal ended the
//                                       program) or fault "message"
//
// Texts are quoted: printable ASCII as is, \\ \" \n \r \t, \xHH for any other
// byte. Lines starting with '#' and empty lines are skipped. The pace and
// clock lines came with format 2; a format 1 journal is read as one flown at
// x1 whose runs have no recorded clock. The pace and pause lines are written
// only when they change: a run starts at the pace in effect.

#include <array>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/canvas.h"
#include "common/filebytes.h"
#include "navsim/core/buttons.h"
#include "navsim/core/form.h"
#include "navsim/core/host.h"
#include "navsim/core/observer.h"

namespace navsim {

inline constexpr int kJournalFormat = 2;
// The oldest format this program still reads.
inline constexpr int kJournalOldestFormat = 1;
inline constexpr const char* kJournalMagic = "navsim-journal";
// The file names the window gives its journals, in its data folder.
inline constexpr const char* kJournalExtension = ".navjournal";

// How a recorded run ended.
enum class JournalEnd { None, TimeLimit, StopZone, Closed, UserStop, Interrupted, Fault };
// The word of an end line for `e` ("time", "stop", ...); empty for None.
const char* endWord(JournalEnd e);

// One cursor reading that differs from the one before.
struct CursorChange {
  long cycle = 0;  // 1 for the run's first cycle
  nav::TPoint at;  // panel pixels
  bool over = true;  // over navsim's window
};

// The window's pace, as its status line tells it: the speed of the time bar
// and the pause.
struct Pace {
  int scale = 1;  // ScaledTick's: 1, 2, 5, 10, 100, or ScaledTick::kNoLimit
  bool paused = false;
  bool operator==(const Pace&) const = default;
};

// A pace that holds from the end of a run's `cycle`th cycle on.
struct PaceChange {
  long cycle = 0;
  Pace pace;
};

struct JournalFile {
  std::string name;
  nav::FileBytes content;  // bytes, or the error that stopped the read
};

struct JournalPress {
  const Button* button = nullptr;
  std::array<std::string, kEditBoxes> edits;
  std::vector<JournalFile> files;
  // A run's cycles:
  Pace pace;                        // in effect when the run starts
  std::vector<PaceChange> paces;    // changes during the run, in order
  std::optional<int64_t> startMs;   // the run's wall-clock start, ms since 1970 UTC
  std::vector<CursorChange> cursor;
  long cycles = 0;  // cycles known to be flown (the end's count, or the last "cycles" line)
  JournalEnd end = JournalEnd::None;  // None: the journal stops inside this run
  std::string message;                // the fault's message
};

struct Journal {
  int format = kJournalFormat;
  std::string program;
  char separator = '.';
  std::vector<JournalPress> presses;
  // Empty when the whole file was read; else where it was cut or damaged,
  // said once by whoever replays it. What comes before is kept.
  std::string damage;
};

// Reads a journal's text. False, with the reason in `error`, when it is not a
// journal or one of another format version; a damaged tail is kept in
// `journal.damage` and the rest is read.
bool parseJournal(std::string_view text, Journal& journal, std::string& error);
// Reads a journal file: a file that cannot be read (a folder among them) is
// refused like one that is not a journal. The reason names the file.
bool readJournal(const std::string& path, Journal& journal, std::string& error);

// The release of the program that wrote a journal: "1.0.0" of its program
// line "navsim-1.0.0+fcb7194-dirty" (the build follows the '+').
std::string journalRelease(const Journal& journal);
// Why a journal of another release than `release` is not replayed (its
// cycles could differ), or nothing for one of the same release, whatever
// its build.
std::optional<std::string> releaseProblem(const Journal& journal, std::string_view release);

// The quoted form of a text, and back (false for a malformed one).
std::string quoteText(std::string_view bytes);
bool unquoteText(std::string_view quoted, std::string& bytes);

// Records a session as it happens. The window and batch mode tell it of every
// press; the form reads its files through it (it is the form's FileSource,
// reading the working folder); the runs reach their host through it (it is
// a RunHost around the real one), so it sees every cursor reading, every
// cycle and every run's end. The text reaches the disk at every position
// record (every 300 cycles) and at each run's end; nothing else of the
// session changes by a byte.
class JournalRecorder final : public RunHost, public FileSource, public SessionRecorder {
 public:
  // Creates `path` (replacing it) and writes the header. False with a reason
  // when it cannot be created.
  bool open(const std::string& path, const std::string& program, char separator, std::string& error);
  bool isOpen() const { return fd_ >= 0; }
  JournalRecorder();
  ~JournalRecorder() override;

  // SessionRecorder: a button is pressed, with the edit texts at that
  // moment; the runs' host stands for `real`; the form's files.
  void press(const Button& button, const std::array<std::string, kEditBoxes>& edits) override;
  RunHost& host(RunHost& real) override {
    inner_ = &real;
    return *this;
  }
  FileSource& files() override { return *this; }
  // The window's speed and pause, whenever either changes: recorded at the
  // cycle of the run in progress, or for the next run between runs.
  void pace(int scale, bool paused) override;
  // The wall-clock start of the run in progress, ms since 1970 UTC: the one
  // recorded, taken from `wallClockMs` less `runTime` (s) at the run's first
  // cursor reading or at this call, whichever comes first. The outputs that
  // write the time of day take it from here, so the journal holds theirs.
  int64_t runStartMs(double runTime);
  // The wall clock, ms since 1970 UTC (tests set a fixed one).
  std::function<int64_t()> wallClockMs;
  // The first problem writing the journal, if any (then it records no more).
  const std::string& problem() const { return problem_; }

  // FileSource
  nav::FileBytes read(const std::string& name, size_t limit) override;

  // RunHost, forwarded to the real host
  uint32_t tick() override { return inner_->tick(); }
  void idle(uint32_t ms) override { inner_->idle(ms); }
  nav::TPoint cursor(double t) override;
  std::optional<nav::TPoint> pointerOutside() const override { return inner_->pointerOutside(); }
  nav::Canvas& canvas() override { return inner_->canvas(); }
  Board& board() override { return inner_->board(); }
  void consoleLine(std::string_view line) override { inner_->consoleLine(line); }
  void runStarted() override { inner_->runStarted(); }
  void cycleEnd() override;
  bool closeRequested() override;
  bool stopRequested() override { return inner_->stopRequested(); }
  bool interruptRequested() override { return inner_->interruptRequested(); }
  void runEnded(RunEnd why, double t, std::string_view message) override;
  void status(std::string_view text) override { inner_->status(text); }

 private:
  void line(std::string text);
  void flush();

  RunHost* inner_ = nullptr;
  int fd_ = -1;
  std::string pending_;
  std::string path_;
  std::string problem_;
  long cycles_ = 0;  // cycles of the current run
  bool inRun_ = false;  // between a run's press and its end
  Pace pace_;           // as last recorded
  std::optional<int64_t> startMs_;  // of the current run
  nav::TPoint lastAt_{0, 0};
  bool lastOver_ = true;
  bool closeSeen_ = false;
};

// The window's journals: a new one per program start in the user's data
// folder ($XDG_DATA_HOME/navsim/journals, or ~/.local/share/navsim/journals),
// named by the start time; the newest 50 are kept, and no more than 200 MB.
std::string journalFolder();
std::string newJournalPath(const std::string& folder, int64_t unixSeconds);
// Removes the oldest journals of `folder` beyond `keep` files or `maxBytes`
// bytes in all; `current` is never removed.
void pruneJournals(const std::string& folder, const std::string& current, size_t keep = 50,
                   uint64_t maxBytes = 200ull * 1024 * 1024);

}  // namespace navsim
