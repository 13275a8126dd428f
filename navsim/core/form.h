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

#include "navsim/core/host.h"
#include "navsim/core/textfile.h"

namespace navsim {

// A memo box: its lines of text. A readout clears it and adds one line.
class Memo {
 public:
  explicit Memo(std::string initial = {}) { lines_.push_back(std::move(initial)); }
  void clear() { lines_.clear(); ++version_; }
  void add(std::string line) { lines_.push_back(std::move(line)); ++version_; }
  // clear() then add(line).
  void set(std::string line) { lines_.assign(1, std::move(line)); ++version_; }
  const std::vector<std::string>& lines() const { return lines_; }
  // The lines joined by line feeds.
  std::string text() const;
  uint64_t version() const { return version_; }

 private:
  std::vector<std::string> lines_;
  uint64_t version_ = 0;
};

class TForm1 {
 public:
  TForm1();

  // ---- Simulator state. Every field starts at zero. ----
  // Flight plan: rows (legs) 1..20, columns 1..8; index 0 unused.
  //   1 north (m), 2 east (m), 3 altitude (m), 4 horizontal speed limit (km/h),
  //   5 vertical speed limit (km/h), 6 unused, 7 capture distance (m),
  //   8 leg-end code.
  double voyage[21][9] = {};
  double mas = 0;             // total mass, kg
  double x = 0, y = 0;        // displacement along the vehicle's axes, m
  double z = 0;               // altitude, m, up positive
  double rx = 0, ry = 0;      // roll, pitch, rad
  double rz = 0;              // heading from north toward east, rad
  double t = 0;               // run time, s
  double xabs = 0, yabs = 0;  // position north and east of the base point, m
  int32_t ivoy = 0;           // current leg, row of voyage
  double motzag = 0, motzad = 0, motzdg = 0, motzdd = 0;  // vertical engines, N
  double motxag = 0, motxad = 0;                          // forward pair, N
  double motxrg = 0, motxrd = 0;                          // reverse pair, N
  double vx = 0, vy = 0, vz = 0;     // speeds along x, y, z, m/s
  double vrx = 0, vry = 0, vrz = 0;  // rates of rx, ry, rz, rad/s
  std::array<TextFile, 8> mot;       // mot1 .. mot8: "mot1.txt" .. "mot8.txt"
  TextFile trajectoire;              // trajectory log
  std::array<TextFile, 8> enggo;     // eng1go .. eng8go: bound, never opened
  int32_t test = 0;                  // log-suppression flag
  double mascarb = 0;                // fuel, kg
  double mascomb = 0;                // oxidiser, kg
  TextFile carte;                    // position file
  // Where the text files and the conversion say that a file could not be
  // written: standard error, and the listener the window sets for its status
  // line. `writeWarnings.last` holds the last message.
  WriteWarnings writeWarnings;

  // ---- Controls ----
  std::array<std::string, 8> edit;  // Edit1 .. Edit8 texts
  std::array<Memo, 17> memo;        // Memo1 .. Memo17
  Memo& memoN(int n) { return memo[n - 1]; }
  const std::string& editN(int n) const { return edit[n - 1]; }

  // The surroundings of the runs (set by the window, batch mode or a test).
  RunHost* host = nullptr;
  // Decimal separator used to read the edit boxes and write the readouts.
  char decimalSeparator = '.';

  // ---- Click handlers ----
  void Button1Click();  // "start": the flight run
  void Button2Click();  // "vieille regulation : definitely out of use"
  void Button3Click();  // "copie manuelle"
  void Button4Click();  // "plan de vol en txt": load the flight plan
  void Button5Click();  // "conversion": Table1.txt -> cheminspatial.txt

  // Reads edit box n (1..8) as a real with the user's separator; a text that
  // is not a number ends the click with the conversion error.
  double readEdit(int n) const;
  // real(v): the readout text of a real.
  std::string real(double v) const;
};

}  // namespace navsim
