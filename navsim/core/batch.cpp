#include "navsim/core/batch.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

#include "common/fpfault.h"
#include "common/localereal.h"
#include "common/raster.h"
#include "navsim/core/board.h"
#include "navsim/core/clocks.h"
#include "navsim/core/form.h"
#include "navsim/core/host.h"

namespace navsim {

namespace {

constexpr const char* kUsage =
    "usage: navsim\n"
    "         opens the window\n"
    "       navsim --batch [--fast] [--altitude T] [--north T] [--east T] [--speed T] [--heading T]\n"
    "                      [--vspeed T] [--oxidiser T] [--fuel T] [--cursor FILE] [--snapshot FILE.png]\n"
    "                      --press BUTTON [--press BUTTON ...]\n"
    "         presses the buttons in order without a window; BUTTON is one of\n"
    "         start, old, manual, plan, conversion\n";

// The options that set an edit box, in box order (Edit1 .. Edit8).
constexpr std::array<const char*, 8> kEditOptions = {"--altitude", "--north",    "--east",     "--speed",
                                                     "--heading",  "--vspeed",   "--oxidiser", "--fuel"};

struct Button {
  const char* name;
  void (TForm1::*handler)();
};
constexpr std::array<Button, 5> kButtons = {{{"start", &TForm1::Button1Click},
                                             {"old", &TForm1::Button2Click},
                                             {"manual", &TForm1::Button3Click},
                                             {"plan", &TForm1::Button4Click},
                                             {"conversion", &TForm1::Button5Click}}};

struct Options {
  bool fast = false;
  std::array<std::optional<std::string>, 8> edits;
  std::optional<std::string> cursorFile;
  std::optional<std::string> snapshot;
  std::vector<const Button*> presses;
};

std::string_view trimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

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
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool endsWithPng(const std::string& name) {
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

// Reads the command line; an empty optional with `error` set on a usage error.
std::optional<Options> parseArgs(const std::vector<std::string>& args, std::string& error) {
  Options o;
  bool fastSeen = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--batch") continue;
    if (a == "--fast") {
      if (fastSeen) return error = "--fast given twice", std::nullopt;
      fastSeen = o.fast = true;
      continue;
    }
    const bool takesValue = a == "--cursor" || a == "--snapshot" || a == "--press" ||
                            std::find_if(kEditOptions.begin(), kEditOptions.end(),
                                         [&](const char* e) { return a == e; }) != kEditOptions.end();
    if (!takesValue) return error = "unknown option '" + a + "'", std::nullopt;
    // A following option is not taken as a value: the value is missing.
    if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0)
      return error = "missing value after " + a, std::nullopt;
    const std::string& v = args[++i];
    if (a == "--press") {
      const auto b = std::find_if(kButtons.begin(), kButtons.end(), [&](const Button& b) { return v == b.name; });
      if (b == kButtons.end()) return error = "unknown button '" + v + "'", std::nullopt;
      o.presses.push_back(&*b);
      continue;
    }
    std::optional<std::string>* slot = nullptr;
    if (a == "--cursor") {
      slot = &o.cursorFile;
    } else if (a == "--snapshot") {
      if (!endsWithPng(v)) return error = "the snapshot must be a .png file: '" + v + "'", std::nullopt;
      slot = &o.snapshot;
    } else {
      for (size_t k = 0; k < kEditOptions.size(); ++k)
        if (a == kEditOptions[k]) slot = &o.edits[k];
    }
    if (slot->has_value()) return error = a + " given twice", std::nullopt;
    *slot = v;
  }
  if (o.presses.empty()) return error = "no --press given", std::nullopt;
  return o;
}

// The surroundings of the presses: no window, the console on `out`.
class BatchHost final : public RunHost {
 public:
  BatchHost(TickClock& clock, nav::Canvas& canvas, const CursorTrack& cursor, std::FILE* out, bool paced)
      : clock_(clock), canvas_(canvas), cursor_(cursor), out_(out), paced_(paced) {}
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

  void flush() {
    write();
    std::fflush(out_);
  }

 private:
  static constexpr size_t kBufferSize = 1 << 20;
  void write() {
    if (!buffer_.empty()) std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
  }

  TickClock& clock_;
  nav::Canvas& canvas_;
  const CursorTrack& cursor_;
  NullBoard board_;
  std::FILE* out_;
  bool paced_;
  std::string buffer_;
};

// A memo's text on one line: several lines are joined by "\n" written out.
std::string memoLine(const Memo& memo) {
  const std::vector<std::string> lines = memo.lines();
  std::string s;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i) s += "\\n";
    s += lines[i];
  }
  return s;
}

int usageError(std::FILE* err, const std::string& reason) {
  std::fprintf(err, "navsim: %s\n%s", reason.c_str(), kUsage);
  return 2;
}

}  // namespace

bool CursorTrack::parse(std::string_view text, std::string& error) {
  samples_.clear();
  size_t lineNo = 0;
  while (!text.empty()) {
    ++lineNo;
    const size_t nl = text.find('\n');
    std::string_view line = trimBlanks(text.substr(0, nl));
    text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
    if (line.empty() || line.front() == '#') continue;
    const std::vector<std::string_view> f = fields(line);
    Sample s{};
    bool ok = f.size() == 3 && parseWhole(f[1], s.p.x) && parseWhole(f[2], s.p.y);
    if (ok) {
      std::string_view tt = f[0];
      if (!tt.empty() && tt.front() == '+') tt.remove_prefix(1);
      const auto [end, ec] = std::from_chars(tt.data(), tt.data() + tt.size(), s.t);
      ok = ec == std::errc() && end == tt.data() + tt.size() && std::isfinite(s.t);
    }
    if (!ok) {
      error = "line " + std::to_string(lineNo) + ": expected 'T X Y'";
      samples_.clear();
      return false;
    }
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
  if (after == samples_.begin()) return {0, 0};
  return std::prev(after)->p;
}

const char* usageText() { return kUsage; }

int runBatch(const std::vector<std::string>& args, std::FILE* out, std::FILE* err, PngWriter savePng) {
  std::string reason;
  const std::optional<Options> opts = parseArgs(args, reason);
  if (!opts) return usageError(err, reason);

  CursorTrack cursor;
  if (opts->cursorFile) {
    std::ifstream in(*opts->cursorFile, std::ios::binary);
    if (!in) return usageError(err, "cannot read the cursor file '" + *opts->cursorFile + "'");
    std::ostringstream text;
    text << in.rdbuf();
    if (!cursor.parse(text.str(), reason))
      return usageError(err, "cursor file '" + *opts->cursorFile + "', " + reason);
  }

  // Batch mode draws only when a snapshot is asked for.
  std::unique_ptr<nav::RasterCanvas> raster;
  nav::NullCanvas nullCanvas;
  if (opts->snapshot) raster = std::make_unique<nav::RasterCanvas>(1440, 900, nav::clBtnFace);
  nav::Canvas& canvas = raster ? static_cast<nav::Canvas&>(*raster) : nullCanvas;

  RealTick realTick;
  SimTick simTick(0);
  TickClock& clock = opts->fast ? static_cast<TickClock&>(simTick) : realTick;

  int status = 0;
  {
    BatchHost host(clock, canvas, cursor, out, !opts->fast);
    TForm1 form;
    form.host = &host;
    form.decimalSeparator = nav::localeDecimalSeparator();
    for (size_t k = 0; k < opts->edits.size(); ++k)
      if (opts->edits[k]) form.edit[k] = *opts->edits[k];

    for (const Button* b : opts->presses) {
      nav::fpClear();
      try {
        (form.*(b->handler))();
      } catch (const nav::ClickError& e) {
        host.flush();
        std::fprintf(err, "error: %s\n", e.what());
        std::fflush(err);
        status = 1;
      }
      host.flush();
    }
    form.trajectoire.close();

    if (opts->snapshot && !(savePng && savePng(raster->image(), *opts->snapshot))) {
      std::fprintf(err, "error: cannot write the snapshot '%s'\n", opts->snapshot->c_str());
      status = 1;
    }
    for (int n = 1; n <= 17; ++n)
      std::fprintf(out, "Memo%d: %s\n", n, memoLine(form.memoN(n)).c_str());
    std::fflush(out);
  }
  return status;
}

}  // namespace navsim
