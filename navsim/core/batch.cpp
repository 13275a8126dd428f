/*
 * Runs the simulator's buttons with no window: a cursor file is parsed into time-ordered samples,
 * and runBatch drives one TForm1 through the chosen presses in order. It picks a raster canvas
 * only when a snapshot is asked for, and a simulated clock when running fast. BatchHost is what
 * the form talks to during runs: it forwards the tick, cursor, canvas and board, buffers console
 * lines into `out`, and passes on the option callbacks. After the presses the snapshot is saved
 * and each memo is printed on one line. The result gathers press failures, a failed snapshot and
 * an interrupting signal.
 */
#include "navsim/core/batch.h"

#include "common/filebytes.h"
#include "common/printable.h"

#include <algorithm>
#include <cerrno>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "common/click.h"
#include "common/localereal.h"
#include "common/raster.h"
#include "navsim/core/board.h"
#include "navsim/core/clocks.h"
#include "navsim/core/form.h"
#include "navsim/core/host.h"

namespace navsim {

namespace {

std::string_view trimBlanks(std::string_view s) {
  // Carriage returns count as blanks, so a file with CRLF endings parses: "0.2 10 20\r" becomes
  // "0.2 10 20".
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Splits on runs of blanks or tabs and never yields an empty field: "  0.2\t10   20 " gives three
// fields.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

template <typename T>
bool parseWhole(std::string_view s, T& value) {
  // A leading '+' is dropped here because from_chars refuses it; the emptiness test after the call
  // then refuses "+" alone.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

// The surroundings of the presses: no window, the console on `out`.
class BatchHost final : public RunHost {
 public:
  // The host keeps references to the cursor track and the three callbacks inside `opts`, so `opts`
  // must outlive it, as it does in runBatch.
  BatchHost(TickClock& clock, nav::Canvas& canvas, const BatchOptions& opts, Board& board, std::FILE* out)
      : clock_(clock), canvas_(canvas), cursor_(opts.cursor), board_(board), out_(out), paced_(!opts.fast),
        console_(opts.console), engineFiles_(opts.engineFiles), positionFiles_(opts.positionFiles),
        panel_(opts.snapshot.has_value()),
        stop_(opts.stopAfterCycle), interrupt_(opts.interruptSignal), ended_(opts.runEnded) {}
  ~BatchHost() override { flush(); }

  uint32_t tick() override { return clock_.tick(); }
  void idle(uint32_t ms) override { clock_.idle(ms); }
  nav::TPoint cursor(double t) override { return cursor_.at(t); }
  nav::Canvas& canvas() override { return canvas_; }
  Board& board() override { return board_; }
  void consoleLine(std::string_view line) override {
    buffer_.append(line);
    buffer_.push_back('\n');
    if (buffer_.size() >= kBufferSize) write();
  }
  // A paced run shows its trace as it goes; a fast one is written in large
  // pieces (a full run is 54000 lines).
  void cycleEnd() override {
    if (paced_) flush();
  }

  bool wantsConsole() const override { return console_; }
  bool wantsEngineFiles() const override { return engineFiles_; }
  bool wantsPositionFiles() const override { return positionFiles_; }
  // The canvas draws nothing unless a snapshot is asked for.
  bool wantsPanel() const override { return panel_; }
  // An empty stop function means the run is never ended this way; likewise an empty interrupt
  // function reads as signal 0.
  bool closeRequested() override { return stop_ && stop_(); }
  bool interruptRequested() override { return interruptSignal() != 0; }
  int interruptSignal() const { return interrupt_ ? interrupt_() : 0; }
  void runEnded(RunEnd why, double t, std::string_view message) override {
    if (ended_) ended_(why, t, message);
  }

  void flush() {
    write();
    std::fflush(out_);
  }

 private:
  // Console lines collect here and go to `out` once 1 MiB has piled up, or at a flush.
  static constexpr size_t kBufferSize = 1 << 20;
  void write() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
  }

  TickClock& clock_;
  nav::Canvas& canvas_;
  const CursorTrack& cursor_;
  Board& board_;
  std::FILE* out_;
  bool paced_;
  bool console_, engineFiles_, positionFiles_, panel_;
  const std::function<bool()>& stop_;
  const std::function<int()>& interrupt_;
  const std::function<void(RunEnd, double, std::string_view)>& ended_;
  std::string buffer_;
};

}  // namespace

// Lines "a" and "b" give the text a\nb with a literal backslash and n; an empty memo gives an
// empty string.
std::string memoLine(const Memo& memo) {
  const std::vector<std::string> lines = memo.lines();
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += "\\n";
    s += lines[i];
  }
  return s;
}


bool CursorTrack::parse(std::string_view text, std::string& error) {
  // The track is emptied at the start and again on every error, so a failed parse leaves no
  // samples behind.
  samples_.clear();
  size_t lineNo = 0;
  while (!text.empty()) {
    // Every line is counted, blank and '#' lines included, so the number in a message matches the
    // file.
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = trimBlanks(text.substr(0, nl));
    // A last line with no newline ends the text: the whole rest is consumed.
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> f = fields(line);
    Sample s{};
    bool ok = f.size() == 3 && parseWhole(f[1], s.p.x) && parseWhole(f[2], s.p.y);
    if (ok) {
      std::string_view tt = f[0];
      if (!tt.empty() && tt.front() == '+') tt.remove_prefix(1);
      const auto [end, ec] = std::from_chars(tt.data(), tt.data() + tt.size(), s.t);
      // from_chars reads the real with '.' whatever the locale, and also reads "inf" and "nan";
      // isfinite refuses those.
      ok = ec == std::errc() && end == tt.data() + tt.size() && std::isfinite(s.t);
    }
    if (!ok) {
      error = "line " + std::to_string(lineNo) + ": expected 'T X Y'";
      samples_.clear();
      return false;
    }
    // An equal T is accepted. With samples (1, 2 2) then (1, 3 3), at(1) gives (3, 3), because
    // upper_bound passes over every equal T.
    if (!samples_.empty() && s.t < samples_.back().t) {
      error = "line " + std::to_string(lineNo) + ": T goes back in time";
      samples_.clear();
      return false;
    }
    samples_.push_back(s);
  }
  return true;
}

nav::TPoint CursorTrack::at(double t) const {
  // The first sample beyond t; the one before it applies (T <= t exactly, as
  // the run's own t stands, even where a sum of 0.2 s steps lands a hair
  // below the decimal value written in the file).
  const auto after = std::upper_bound(samples_.begin(), samples_.end(), t,
                                      [](double v, const Sample& s) { return v < s.t; });
  // Before the first T, or with no samples, the cursor is (0, 0): with a first T of 0.2, at(0.1)
  // gives (0, 0).
  if (after == samples_.begin()) return {0, 0};
  return std::prev(after)->p;
}

bool loadCursorFile(const std::string& path, CursorTrack& track, std::string& error) {
  // A folder, or a pipe that would wait for a writer, is refused by name.
  const nav::FileBytes text = nav::readWholeFile(path);
  if (!text.ok()) {
    error = "cannot read the cursor file '" + nav::printable(path) + "'" +
            (text.error == EINVAL ? ": not a regular file" : "");
    return false;
  }
  std::string reason;
  if (!track.parse(text.bytes, reason)) {
    error = "cursor file '" + nav::printable(path) + "', " + reason;
    return false;
  }
  return true;
}

int runBatch(const BatchOptions& opts, Board& board, std::FILE* out, std::FILE* err, PngWriter savePng,
             FlightObserver* observer, SessionRecorder* recorder) {
  // Batch mode draws only when a snapshot is asked for.
  std::unique_ptr<nav::RasterCanvas> raster;
  nav::NullCanvas nullCanvas;
  // A snapshot draws onto a 1440 x 900 raster cleared to clBtnFace. Otherwise every drawing goes
  // to the null canvas.
  if (opts.snapshot) raster = std::make_unique<nav::RasterCanvas>(1440, 900, nav::clBtnFace);
  nav::Canvas& canvas = raster ? static_cast<nav::Canvas&>(*raster) : nullCanvas;

  RealTick realTick;
  SimTick simTick(0);
  // Fast runs use a simulated tick from 0 that moves only when a run waits.
  TickClock& clock = opts.fast ? static_cast<TickClock&>(simTick) : realTick;

  int status = 0;
  {
    // The block ends the host and the form before returning, and the host's destructor writes out
    // what is still buffered.
    BatchHost host(clock, canvas, opts, board, out);
    TForm1 form;
    // With a recorder, the form talks to the recorder's wrapper around this host instead of to the
    // host directly.
    form.host = recorder ? &recorder->host(host) : static_cast<RunHost*>(&host);
    if (recorder) form.files = &recorder->files();
    form.decimalSeparator = nav::localeDecimalSeparator();
    form.observer = observer;
    for (size_t k = 0; k < opts.edits.size(); ++k)
      if (opts.edits[k]) form.edit[k] = *opts.edits[k];

    for (const Button* b : opts.presses) {
      // The signal is checked before each press; once it is set, no further button is pressed.
      if (host.interruptSignal() != 0) break;
      if (recorder) recorder->press(*b, form.edit);
      // A failing press yields its message. The trace so far is flushed before the error goes to
      // `err`, and the later presses still run.
      const std::optional<std::string> error = nav::press([&] { (form.*(b->handler))(); });
      if (error) {
        host.flush();
        std::fprintf(err, "error: %s\n", error->c_str());
        std::fflush(err);
        status = 1;
      }
      host.flush();
    }
    form.trajectoire.close();

    // With no PNG writer, or one that returns false, the snapshot counts as failed. `raster`
    // exists here because a snapshot was asked for.
    if (opts.snapshot && !(savePng && savePng(raster->image(), *opts.snapshot))) {
      std::fprintf(err, "error: cannot write the snapshot '%s'\n", opts.snapshot->c_str());
      status = 1;
    }
    for (int n = 1; n <= kMemoBoxes; ++n)
      std::fprintf(out, "Memo%d: %s\n", n, memoLine(form.memoN(n)).c_str());
    std::fflush(out);
    // An interrupting signal overrides an earlier status 1: signal 2 gives 130.
    if (const int sig = host.interruptSignal()) status = 128 + sig;
  }
  return status;
}

}  // namespace navsim
