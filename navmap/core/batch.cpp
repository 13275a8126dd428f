/*
 * Runs the requested presses in order on one off-screen canvas and TForm1, then optionally saves
 * the canvas as PNG; each failure is printed and makes the result 1.
 */
#include "navmap/core/batch.h"

#include "common/click.h"
#include "common/printable.h"
#include "common/raster.h"
#include "navmap/core/telemetrytrack.h"

namespace navmap {

int runBatch(const BatchOptions& options, const BatchEnv& env) {
  nav::RasterCanvas canvas(kCanvasWidth, kCanvasHeight, nav::clBtnFace);
  TForm1 form(canvas, env.loadBitmap);
  int result = 0;
  for (const Button* b : options.presses) {
    const std::optional<std::string> error = nav::press([&] {
      (form.*(b->handler))();
      // Reached only when the init handler returned without throwing, so a failed init draws no
      // track.
      if (b == &kInitButton && options.telemetry) drawTelemetryTrack(canvas, *options.telemetry);
    });
    if (error) {
      env.err << "error: " << *error << '\n';
      result = 1;
    }
  }
  // Saved even after failed presses, showing what was drawn up to each failure.
  if (options.snapshot) {
    if (const std::optional<std::string> why = env.writePng(canvas.image(), *options.snapshot)) {
      env.err << "error: cannot write the snapshot '" << nav::printable(*options.snapshot) << "': " << *why << '\n';
      result = 1;
    }
  }
  return result;
}

}  // namespace navmap
