#include "navmap/core/batch.h"

#include <optional>

#include "common/fpfault.h"
#include "common/raster.h"
#include "navmap/core/telemetrytrack.h"

namespace navmap {

namespace {

enum class Button { Init, View };

struct BatchArgs {
  std::optional<std::string> snapshot;
  std::optional<std::string> telemetry;
  std::vector<Button> presses;
};

// The options may come in any order; --batch must be among them.
std::optional<BatchArgs> parseArgs(const std::vector<std::string>& args) {
  BatchArgs parsed;
  bool batch = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--batch") {
      if (batch) return std::nullopt;
      batch = true;
      continue;
    }
    if (i + 1 >= args.size()) return std::nullopt;  // the other options take a value
    const std::string& value = args[++i];
    if (a == "--snapshot") {
      if (parsed.snapshot || value.empty()) return std::nullopt;
      parsed.snapshot = value;
    } else if (a == "--telemetry") {
      if (parsed.telemetry || value.empty()) return std::nullopt;
      parsed.telemetry = value;
    } else if (a == "--press") {
      if (value == "init") {
        parsed.presses.push_back(Button::Init);
      } else if (value == "view") {
        parsed.presses.push_back(Button::View);
      } else {
        return std::nullopt;
      }
    } else {
      return std::nullopt;
    }
  }
  if (!batch || parsed.presses.empty()) return std::nullopt;
  return parsed;
}

}  // namespace

int runBatch(const std::vector<std::string>& args, const BatchEnv& env) {
  std::optional<BatchArgs> parsed = parseArgs(args);
  if (!parsed) {
    env.err << kUsage;
    return 2;
  }

  nav::RasterCanvas canvas(kCanvasWidth, kCanvasHeight, nav::clBtnFace);
  TForm1 form(canvas, env.loadBitmap);
  int result = 0;
  for (Button b : parsed->presses) {
    try {
      if (b == Button::Init) {
        form.Button2Click();
        if (parsed->telemetry) drawTelemetryTrack(canvas, *parsed->telemetry);
      } else {
        form.Button1Click();
      }
    } catch (const nav::ClickError& e) {
      env.err << "error: " << e.what() << '\n';
      result = 1;
    }
  }
  if (parsed->snapshot && !env.savePng(canvas.image(), *parsed->snapshot)) {
    env.err << "error: cannot write " << *parsed->snapshot << '\n';
    result = 1;
  }
  return result;
}

}  // namespace navmap
