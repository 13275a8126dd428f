#pragma once
// Batch mode of the map viewer: presses the buttons of a window that is never
// shown, on an off-screen canvas, and optionally saves the picture.
//
// The presses run in order on one state, in the working folder. A press that
// fails prints "error: MESSAGE" on the error stream and the next presses still
// run. The result is 0, or 1 when a press (or the snapshot) failed. The
// command line that fills the options is the program's (navmap/app).
//
// With a telemetry file, each "init" that succeeds also draws the whole track
// of that navsim telemetry file; a problem with the file is the press's
// error, after the map, the route and what could be read are drawn.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "common/canvas.h"
#include "navmap/core/buttons.h"
#include "navmap/core/mapform.h"

namespace navmap {

struct BatchEnv {
  BitmapLoader loadBitmap;
  // Saves the canvas image as PNG; nothing when saved, else why not.
  std::function<std::optional<std::string>(const nav::Image&, const std::string&)> writePng;
  std::ostream& err;
};

struct BatchOptions {
  std::optional<std::string> snapshot{};  // PNG file of the canvas after the last press
  std::vector<const Button*> presses{};   // entries of kButtons, in order
  std::optional<std::string> telemetry{};  // navsim telemetry file: the track each "init" draws
};

int runBatch(const BatchOptions& options, const BatchEnv& env);

}  // namespace navmap
