#pragma once
// TForm1: the simulator's main window as a model, free of any toolkit.
//
// It holds the simulator state that outlives a click (vehicle, engines,
// masses, flight plan, text files), the texts of the edit boxes and memos,
// and the five click handlers. The window (or batch mode, or a test) supplies
// the RunHost through which the runs reach the tick, the cursor, the canvas,
// the boards and the console.
//
// A handler that fails throws nav::ClickError; the caller shows the message in
// the standard error box and the program goes on with the state as it is.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "common/filebytes.h"
#include "common/fpfault.h"
#include "navsim/core/host.h"
#include "navsim/core/textfile.h"

namespace navsim {

class FlightObserver;

// A readout line waiting to be written out: prefix, a real, and optionally a
// second real after `mid`, then the suffix. Its text is made only when
// someone reads the memo (the window's refresh, batch mode's final print, a
// test): a run sets readouts every cycle, far more often than anyone reads
// them.
struct Readout {
  const char* prefix = "";
  double v1 = 0;
  const char* mid = nullptr;  // with a second real when set
  double v2 = 0;
  const char* suffix = "";
  char sep = '.';  // decimal separator of the reals
  std::string text() const;
};

// A memo box: its lines of text. A readout clears it and adds one line.
class Memo {
 public:
  explicit Memo(std::string initial = {}) { add(std::move(initial)); }
  void clear() {
    lines_.clear();
    ++version_;
  }
  void add(std::string line) {
    lines_.push_back(Line{std::move(line), false, {}});
    ++version_;
  }
  void add(const Readout& r) {
    lines_.push_back(Line{{}, true, r});
    ++version_;
  }
  // clear() then add(line).
  void set(std::string line) {
    lines_.resize(1);
    lines_[0] = Line{std::move(line), false, {}};
    ++version_;
  }
  void set(const Readout& r) {
    if (lines_.size() != 1) lines_.resize(1);  // most cycles find the one line of the last cycle
    Line& line = lines_[0];
    line.pending = true;
    line.readout = r;
    ++version_;
  }
  // The lines' texts (readouts written out now).
  std::vector<std::string> lines() const;
  // The lines joined by line feeds.
  std::string text() const;
  // Changes whenever a line is set, added or cleared, even to the same text.
  uint64_t version() const { return version_; }

 private:
  struct Line {
    std::string text;
    bool pending = false;  // a Readout not yet written out
    Readout readout;
    std::string str() const { return pending ? readout.text() : text; }
  };
  std::vector<Line> lines_;
  uint64_t version_ = 0;
};

// What each edit box holds, by its number (EditN): the initial conditions a
// start run reads.
enum EditBox : int {
  kEditAltitude = 1,       // altitude, m
  kEditNorth = 2,          // north of the base point, m
  kEditEast = 3,           // east of the base point, m
  kEditSpeed = 4,          // total speed, km/h
  kEditHeading = 5,        // heading, degrees from north toward east
  kEditVerticalSpeed = 6,  // vertical speed, km/h, up positive
  kEditOxidiser = 7,       // oxidiser, kg
  kEditFuel = 8,           // fuel, kg
};
inline constexpr int kEditBoxes = 8;

// What each memo shows during a run, by its number (MemoN).
enum MemoBox : int {
  kMemoAltitude = 1,              // altitude, m
  kMemoNorth = 2,                 // north of the base point, m
  kMemoEast = 3,                  // east of the base point, m
  kMemoForwardSpeed = 4,          // forward speed (total speed in the old regulation), km/h
  kMemoCompass = 5,               // heading, degrees
  kMemoVerticalSpeed = 6,         // vertical speed, km/h
  kMemoObjective = 7,             // objective heading, degrees
  kMemoMass = 8,                  // total mass, kg
  kMemoHorizontalAcceleration = 9,  // felt horizontal acceleration, m/s^2
  kMemoVerticalAcceleration = 10,   // felt vertical acceleration, m/s^2
  kMemoLeg = 11,                  // current leg
  kMemoOxidiser = 12,             // oxidiser, kg
  kMemoFuel = 13,                 // fuel, kg
  kMemoReferenceDistance = 14,    // distance from the reference point, km
  kMemoReferenceBearing = 15,     // bearing from the reference point, degrees
  kMemoReferenceTime = 16,        // time since the reference was taken
  kMemoSideSpeed = 17,            // side speed, km/h
};
inline constexpr int kMemoBoxes = 17;

// The simulator state that outlives a click, apart from the files: plain
// values, copied whole where a replay keeps a checkpoint of the session.
// Every field starts at zero. A Real is stored only when no floating-point
// fault is pending (common/fpfault.h).
struct SimulatorState {
  // Flight plan: rows (legs) 1..20, columns 1..8 (PlanColumn, guidance.h);
  // index 0 unused.
  double voyage[21][9] = {};
  nav::Real mas;                             // total mass, kg
  nav::Real x, y;                            // displacement along the vehicle's axes, m
  nav::Real z;                               // altitude, m, up positive
  nav::Real rx, ry;                          // roll, pitch, rad
  nav::Real rz;                              // heading from north toward east, rad
  nav::Real t;                               // run time, s
  nav::Real xabs, yabs;                      // position north and east of the base point, m
  int32_t ivoy = 0;                          // current leg, row of voyage
  nav::Real motzag, motzad, motzdg, motzdd;  // vertical engines, N
  nav::Real motxag, motxad;                  // forward pair, N
  nav::Real motxrg, motxrd;                  // reverse pair, N
  nav::Real vx, vy, vz;                      // speeds along x, y, z, m/s
  nav::Real vrx, vry, vrz;                   // rates of rx, ry, rz, rad/s
  int32_t test = 0;                          // log-suppression flag
  nav::Real mascarb;                         // fuel, kg
  nav::Real mascomb;                         // oxidiser, kg
};

// Where the plan commands read their files: the working folder, or a
// session's journal in a replay. `read` gives the whole file or the reason it
// could not be read.
class FileSource {
 public:
  virtual ~FileSource() = default;
  // At most `limit` bytes of the file (see nav::readWholeFile).
  virtual nav::FileBytes read(const std::string& name, size_t limit) = 0;
};

class TForm1 : public SimulatorState {
 public:
  TForm1();

  // ---- The text files ----
  std::array<TextFile, 8> mot;    // mot1 .. mot8: "mot1.txt" .. "mot8.txt"
  TextFile trajectoire;           // trajectory log
  std::array<TextFile, 8> enggo;  // eng1go .. eng8go: bound, never opened
  TextFile carte;                 // position file
  // Where the text files and the conversion say that a file could not be
  // written: standard error, and the listener the window sets for its status
  // line. `writeWarnings.last` holds the last message.
  WriteWarnings writeWarnings;

  // ---- Controls ----
  std::array<std::string, 8> edit;  // Edit1 .. Edit8 texts
  std::array<Memo, 17> memo;        // Memo1 .. Memo17
  Memo& memoN(int n) { return memo[n - 1]; }
  const std::string& editN(int n) const { return edit[n - 1]; }

  // What the last command has to tell the user, in French ("plan chargé :
  // 5 étapes (cheminspatial.txt)"): the plan commands set it, the window shows
  // it on its status line after the click. Never part of any output; batch
  // mode and the runs leave it alone.
  std::string commandNote;
  // The edit box (EditBox) whose text the last click could not read as a
  // number, so that the window can point at it; 0 when every box read was a
  // number. The click's error text stays the conversion's own.
  int editInError = 0;

  // The surroundings of the runs (set by the window, batch mode or a test).
  RunHost* host = nullptr;
  // Decimal separator used to read the edit boxes and write the readouts.
  char decimalSeparator = '.';
  // Told of every run's start, cycles and end (the flight data outputs,
  // observer.h); none by default.
  FlightObserver* observer = nullptr;
  // Where the plan commands read; the working folder when none is set.
  FileSource* files = nullptr;
  // Reads a file for a plan command through `files`.
  nav::FileBytes readFile(const std::string& name, size_t limit);

  // ---- Click handlers ----
  void Button1Click();  // "start": the flight run
  void Button2Click();  // "vieille regulation : definitely out of use"
  void Button3Click();  // "copie manuelle"
  void Button4Click();  // "plan de vol en txt": load the flight plan
  void Button5Click();  // "conversion": Table1.txt -> cheminspatial.txt

  // Reads edit box n (1..8) as a real with the user's separator; a text that
  // is not a number ends the click with the conversion error, `editInError`
  // then naming the box.
  double readEdit(int n);
  // A readout line of one real, or of two (`mid` between them), made when read.
  Readout readout(const char* prefix, double v, const char* suffix = "") const {
    return Readout{prefix, v, nullptr, 0, suffix, decimalSeparator};
  }
  Readout readout(const char* prefix, double v1, const char* mid, double v2, const char* suffix) const {
    return Readout{prefix, v1, mid, v2, suffix, decimalSeparator};
  }
};

// The eight engines, in the order the engine files (mot1.txt .. mot8.txt),
// the telemetry columns and every sum over the engines take them: the four
// vertical engines, the forward pair, the reverse pair. A sum adds them from
// the first to the last, as the formulas were written.
inline constexpr std::array<nav::Real TForm1::*, 8> kEngines = {
    &TForm1::motzag, &TForm1::motzad, &TForm1::motzdg, &TForm1::motzdd,
    &TForm1::motxag, &TForm1::motxad, &TForm1::motxrg, &TForm1::motxrd};
inline constexpr int kEngineCount = static_cast<int>(kEngines.size());
inline constexpr int kVerticalEngines = 4;  // the first four of kEngines
// Full thrust of one engine, N; commands stay within 0 and this.
inline constexpr double kFullThrust = 30000;
static_assert(std::tuple_size_v<decltype(TForm1::mot)> == kEngineCount, "one engine file per engine");

}  // namespace navsim
