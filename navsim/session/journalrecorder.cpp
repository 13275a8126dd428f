// The recorder of a session's journal, between the runs and their host, and
// the files of the window's journals in the user's data folder.

#include "navsim/session/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "common/outputfile.h"
#include "navsim/core/clocks.h"

namespace navsim {

namespace {

// Flushing with a "cycles" line this often bounds what a cut journal loses; its replay closes the
// run at the last count written.
constexpr long kCyclesPerFlush = 300;  // as the position record

// Error, and any value not listed, becomes Fault, whose end line also carries the quoted message.
JournalEnd endOf(RunEnd why) {
  switch (why) {
    case RunEnd::TimeLimit:
      return JournalEnd::TimeLimit;
    case RunEnd::StopZone:
      return JournalEnd::StopZone;
    case RunEnd::WindowClosed:
      return JournalEnd::Closed;
    case RunEnd::UserStop:
      return JournalEnd::UserStop;
    case RunEnd::Interrupted:
      return JournalEnd::Interrupted;
    case RunEnd::Error:
      break;
  }
  return JournalEnd::Fault;
}

// The speeds of the window's time bar, as a pace line writes them.
std::string scaleWord(int scale) { return scale == ScaledTick::kNoLimit ? "max" : std::to_string(scale); }

}  // namespace

// ---- Recording ----

JournalRecorder::JournalRecorder()
    : wallClockMs([] {
        // Replaceable so tests get fixed clock lines; runStartMs is the only caller.
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
      }) {}

bool JournalRecorder::open(const std::string& path, const std::string& program, char separator,
                           std::string& error) {
  path_ = path;
  // A plain file (or none yet) is replaced only once the header is on the
  // disk: a journal that cannot be written leaves the file as it was, never
  // an empty one. A pipe or a device is written in place.
  struct stat st {};
  // lstat does not follow links, so a symbolic link also counts as not regular and is written in
  // place: open follows it instead of rename replacing the link.
  const bool inPlace = ::lstat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
  std::string temporary;
  if (inPlace) {
    // O_NONBLOCK makes opening a FIFO with no reader fail at once instead of hanging; it is
    // cleared right after, so later writes block normally.
    fd_ = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NONBLOCK);
    if (fd_ >= 0) ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  } else {
    temporary = path + ".XXXXXX";
    // mkstemp creates the file with mode 0600; reading the umask (set, then put back) lets fchmod
    // give it the mode a plain creation would have had.
    fd_ = ::mkstemp(temporary.data());
    if (fd_ >= 0) {
      const mode_t mask = ::umask(0);
      ::umask(mask);
      ::fchmod(fd_, 0666 & ~mask);
      ::fcntl(fd_, F_SETFD, FD_CLOEXEC);
    }
  }
  if (fd_ < 0) {
    error = "cannot write the journal '" + path + "': " + nav::outputErrorText(errno);
    return false;
  }
  line(std::string(kJournalMagic) + " " + std::to_string(kJournalFormat));
  line("program " + program);
  line(std::string("separator ") + separator);
  // Only the header is written now; a write failure shows up in problem_, and the temporary file
  // is removed so the old journal stays.
  flush();
  if (!problem_.empty()) {
    if (!temporary.empty()) ::unlink(temporary.c_str());
    error = problem_;
    return false;
  }
  // rename replaces `path` in one step, so a reader sees either the old file or the new one with
  // its full header.
  if (!temporary.empty() && ::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write the journal '" + path + "': " + std::strerror(errno);
    ::unlink(temporary.c_str());
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  return true;
}

JournalRecorder::~JournalRecorder() {
  // Writes any pending lines, such as a trailing clock or pace line that no later flush picked up.
  flush();
  if (fd_ >= 0) ::close(fd_);
}

void JournalRecorder::line(std::string text) {
  // After open failed or a write failed, lines are dropped, so recording stops without disturbing
  // the session.
  if (fd_ < 0) return;
  pending_ += text;
  pending_ += '\n';
}

// Hands what was recorded to the system and waits until it is on the disk.
void JournalRecorder::flush() {
  if (fd_ < 0 || pending_.empty()) return;
  size_t done = 0;
  while (done < pending_.size()) {
    const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write that returns 0 bytes gets ENOSPC's text; the descriptor is closed, which sets
      // isOpen() to false for good.
      problem_ = "cannot write the journal '" + path_ + "': " + std::strerror(n < 0 ? errno : ENOSPC);
      ::close(fd_);
      fd_ = -1;
      break;
    }
    done += static_cast<size_t>(n);
  }
  pending_.clear();
  // Each flush waits until the data is on the disk, so a crash loses at most what was recorded
  // since the last flush.
  if (fd_ >= 0) ::fdatasync(fd_);
}

void JournalRecorder::press(const Button& button, const std::array<std::string, kEditBoxes>& edits) {
  line(std::string("press ") + button.name);
  for (int i = 0; i < kEditBoxes; ++i) line("edit " + std::to_string(i + 1) + " " + quoteText(edits[i]));
  cycles_ = 0;
  // Only a run button makes later pace lines carry a cycle; after another button they apply to the
  // next run.
  inRun_ = button.isRun();
  startMs_.reset();
  // A run's cursor starts at 0 0 over the window, so a reading there writes no "c" line; replay's
  // default CursorChange matches.
  lastAt_ = {0, 0};
  lastOver_ = true;
  closeSeen_ = false;
  // The press and its edits reach the disk before anything the press does.
  flush();
}

void JournalRecorder::pace(int scale, bool paused) {
  // A change during cycle cycles_ + 1 is tagged with that number; replay applies it once that many
  // cycles are flown, so "pace max 412" reaches the status line at the end of cycle 412.
  const std::string at = inRun_ ? " " + std::to_string(cycles_ + 1) : "";
  if (scale != pace_.scale) line("pace " + scaleWord(scale) + at);
  if (paused != pace_.paused) line((paused ? "pause" : "resume") + at);
  pace_ = {scale, paused};
}

int64_t JournalRecorder::runStartMs(double runTime) {
  if (!startMs_) {
    // runTime is the run's own time at the call, so its seconds are taken off the clock: at run
    // time 0.4 s, a clock of 1000400 ms gives a start of 1000000.
    startMs_ = wallClockMs() - std::llround(runTime * 1000);
    line("clock " + std::to_string(*startMs_));
  }
  return *startMs_;
}

nav::FileBytes JournalRecorder::read(const std::string& name, size_t limit) {
  nav::FileBytes file = nav::readWholeFile(name, limit);
  if (file.ok())
    line("file " + name + " " + quoteText(file.bytes));
  else
    line("file " + name + " unreadable " + std::to_string(file.error));
  flush();
  return file;
}

nav::TPoint JournalRecorder::cursor(double t) {
  // The run's first cursor reading fixes the start clock if no output asked for it earlier.
  if (cycles_ == 0) runStartMs(t);
  const nav::TPoint p = inner_->cursor(t);
  const std::optional<nav::TPoint> outside = inner_->pointerOutside();
  // Outside the window the recorded point is pointerOutside's; the run is still given the real
  // host's own cursor value.
  const nav::TPoint at = outside ? *outside : p;
  const bool over = !outside;
  // Only changes are written; lastAt_ and lastOver_ are reset at each press.
  if (!(at == lastAt_) || over != lastOver_) {
    line("c " + std::to_string(cycles_ + 1) + (over ? " " : " out ") + std::to_string(at.x) + " " +
         std::to_string(at.y));
    lastAt_ = at;
    lastOver_ = over;
  }
  return p;
}

void JournalRecorder::cycleEnd() {
  inner_->cycleEnd();
  ++cycles_;
  // Every 300th cycle end writes "cycles" and flushes, e.g. cycles 300, 600, 900.
  if (cycles_ % kCyclesPerFlush == 0) {
    line("cycles " + std::to_string(cycles_));
    flush();
  }
}

bool JournalRecorder::closeRequested() { return inner_->closeRequested(); }

void JournalRecorder::runEnded(RunEnd why, double t, std::string_view message) {
  // The real host hears of the end first; then the end line with the cycle count is flushed.
  inner_->runEnded(why, t, message);
  inRun_ = false;
  const JournalEnd e = endOf(why);
  std::string text = std::string("end ") + endWord(e) + " " + std::to_string(cycles_);
  if (e == JournalEnd::Fault) text += " " + quoteText(message);
  line(std::move(text));
  flush();
}

// ---- The window's journals ----

std::string journalFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base;
  // XDG_DATA_HOME counts only when it is an absolute path; otherwise HOME is used, or "." when
  // HOME is unset or empty.
  if (data && *data == '/') {
    base = data;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home && *home ? home : ".") + "/.local/share";
  }
  return base + "/navsim/journals";
}

std::string newJournalPath(const std::string& folder, int64_t unixSeconds) {
  const std::time_t when = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
  localtime_r(&when, &local);
  char stamp[32];
  // The name is the start time in local time; a second journal within the same second gets "-2",
  // then "-3", and so on.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  std::string path = folder + "/" + stamp + kJournalExtension;
  for (int n = 2; std::filesystem::exists(path); ++n)
    path = folder + "/" + stamp + "-" + std::to_string(n) + kJournalExtension;
  return path;
}

void pruneJournals(const std::string& folder, const std::string& current, size_t keep, uint64_t maxBytes) {
  namespace fs = std::filesystem;
  struct Entry {
    fs::path path;
    fs::file_time_type when;
    uint64_t size;
  };
  std::vector<Entry> entries;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
    // Only regular files with the journal extension are counted; directory or stat errors go into
    // ec and are ignored.
    if (!e.is_regular_file(ec) || e.path().extension() != kJournalExtension) continue;
    entries.push_back({e.path(), e.last_write_time(ec), e.file_size(ec)});
  }
  // Newest first; the current journal counts as the newest.
  const fs::path currentName = fs::path(current).filename();
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    const bool ac = a.path.filename() == currentName, bc = b.path.filename() == currentName;
    if (ac != bc) return ac;
    if (a.when != b.when) return a.when > b.when;
    // Equal times are ordered by name, newest stamp first, so the order is the same on every run.
    return a.path.filename() > b.path.filename();
  });
  uint64_t total = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    total += entries[i].size;
    const bool isCurrent = entries[i].path.filename() == currentName;
    // total includes every file before this one, kept or removed, so once it is over maxBytes,
    // every older file is removed too.
    if (!isCurrent && (i >= keep || total > maxBytes)) fs::remove(entries[i].path, ec);
  }
}

}  // namespace navsim
