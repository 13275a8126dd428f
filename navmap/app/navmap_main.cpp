#include "navmap/app/navmap_main.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

#include "common/qt/qtsupport.h"
#include "navmap/app/mapwindow.h"
#include "navmap/core/batch.h"

namespace navmap {

int navmapMain(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The window takes one option: the telemetry file whose track "init" draws.
  const bool windowMode = args.empty() || (args.size() == 2 && args[0] == "--telemetry" && !args[1].empty());
  if (!windowMode) return runBatch(args, {nav::loadBitmap, nav::savePng, std::cerr});

  QApplication app(argc, argv);
  MapWindow window(nav::loadBitmap);
  if (!args.empty()) window.setTelemetryFile(args[1]);
  window.show();
  return app.exec();
}

}  // namespace navmap
