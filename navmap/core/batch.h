#pragma once
// Batch mode of the map viewer: presses the buttons of a window that is never
// shown, on an off-screen canvas, and optionally saves the picture.
//
//   navmap --batch [--snapshot FILE.png] [--telemetry FILE.csv] --press BUTTON [--press BUTTON ...]
//
// BUTTON is `init` ("init", Button2) or `view` ("View later", Button1). The
// presses run in order on one state, in the working folder. A press that
// fails prints "error: MESSAGE" on the error stream and the next presses still
// run. The result is 0, 1 when a press (or the snapshot) failed, 2 for a usage
// error. With --telemetry, each "init" that succeeds also draws the whole
// track of that navsim telemetry file; a problem with the file is the
// press's error, after the map, the route and what could be read are drawn.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/canvas.h"
#include "navmap/core/mapform.h"

namespace navmap {

struct BatchEnv {
  BitmapLoader loadBitmap;
  // Saves the canvas image as PNG; false on failure.
  std::function<bool(const nav::Image&, const std::string&)> savePng;
  std::ostream& err;
};

inline constexpr const char* kUsage =
    "usage: navmap\n"
    "       navmap --batch [--snapshot FILE.png] --press BUTTON [--press BUTTON ...]\n"
    "BUTTON: init (\"init\") or view (\"View later\")\n";

// `args` are the program's arguments without the program name.
int runBatch(const std::vector<std::string>& args, const BatchEnv& env);

}  // namespace navmap
