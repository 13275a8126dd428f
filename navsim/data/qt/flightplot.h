#pragma once
// The --plot picture: the flight's figure (navsim/view/flightfigure.h), the
// one the flight view shows, drawn off-screen at the session's end (the
// whole flight, the cursor and the vehicle at its last sample) under a line
// that names the runs. writePlot (sessionfiles.h) writes it as PNG or SVG
// (by the extension), as an output file is written.

#include <QtGlobal>

namespace navsim {

inline constexpr int kPlotWidth = 1600;
inline constexpr int kPlotHeight = 1000;

// Qt's own notes while it renders off-screen (no runtime folder, no window
// hints) are no concern of the user's: none while this lives.
class QuietQt {
 public:
  QuietQt() : previous_(qInstallMessageHandler(drop)) {}
  ~QuietQt() { qInstallMessageHandler(previous_); }
  QuietQt(const QuietQt&) = delete;
  QuietQt& operator=(const QuietQt&) = delete;

 private:
  static void drop(QtMsgType, const QMessageLogContext&, const QString&) {}
  QtMessageHandler previous_;
};

// Makes the application object that widgets need, rendering off-screen, when
// the program has none (batch mode); keeps the C library's locale as it was.
void ensurePlotApplication();

}  // namespace navsim
