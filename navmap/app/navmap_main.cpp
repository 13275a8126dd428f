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
  if (!args.empty()) return runBatch(args, {nav::loadBitmap, nav::savePng, std::cerr});

  QApplication app(argc, argv);
  MapWindow window(nav::loadBitmap);
  window.show();
  return app.exec();
}

}  // namespace navmap
