#include "navmap/app/navmap_main.h"

#include <QApplication>
#include <csignal>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/qt/cmdline.h"
#include "common/qt/display.h"
#include "common/qt/qtsupport.h"
#include "navmap/app/mapwindow.h"
#include "navmap/core/batch.h"
#include "navmap/core/buttons.h"

namespace navmap {

namespace {

nav::CommandLine commandLine() {
  return nav::CommandLine(
      {.name = "navmap",
       .windowWhat = "opens the window",
       .batchWhat = "presses the buttons in order without a window",
       .notes = nav::buttonList(kButtons) +
                "\n"
                "The window has no keys of its own: click \"init\", \"View later\", \"suivi auto\" (View later every\n"
                "3 seconds) and the scale, \"ajuster\" or \"100 %\".\n"
                "\n"
                "exit status:\n"
                "  0  done\n"
                "  1  a press, or writing the snapshot, failed\n"
                "  2  a usage error, or no display for the window\n"
                "\n"
                "See navmap(1) and navsim(1).\n"},
      {
          {.name = "press", .value = "BUTTON", .help = "press BUTTON; repeat it to press several, in order",
           .count = nav::OptionCount::Required, .missing = "given no button"},
          {.name = "snapshot", .value = "FILE.png", .help = "save the map after the last press"},
          {.name = "telemetry", .value = "FILE.csv", .help = "draw the whole track of this navsim telemetry file at each init",
           .use = nav::OptionUse::Both},
      });
}

// The telemetry file from the command line; the cause of a usage error.
std::optional<std::string> readTelemetryOption(const nav::CommandLine& cl, std::optional<std::string>& telemetry) {
  telemetry = cl.value("telemetry");
  if (telemetry && telemetry->empty()) return "missing value after --telemetry";
  return std::nullopt;
}

// The batch options from the command line; the cause of a usage error.
std::optional<std::string> readBatchOptions(const nav::CommandLine& cl, BatchOptions& o) {
  if (std::optional<std::string> error = nav::readPresses(cl, findButton, o.presses)) return error;
  if (std::optional<std::string> error = nav::readSnapshot(cl, o.snapshot)) return error;
  return std::nullopt;
}

}  // namespace

int navmapMain(int argc, char** argv) {
  // A snapshot written into a FIFO whose reader goes away fails with EPIPE
  // and an error line, instead of ending the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  nav::CommandLine cl = commandLine();
  if (const std::optional<int> status = cl.parse(argc, argv)) return *status;
  BatchOptions batch;  // its telemetry file serves the window too
  if (cl.batch()) {
    if (const std::optional<std::string> reason = readBatchOptions(cl, batch)) return cl.usageError(*reason);
  }
  if (const std::optional<std::string> reason = readTelemetryOption(cl, batch.telemetry)) return cl.usageError(*reason);
  if (cl.batch()) return runBatch(batch, {nav::loadBitmap, nav::writePng, std::cerr});

  std::unique_ptr<QApplication> app = nav::openDisplay("navmap", argc, argv);
  if (!app) return 2;
  MapWindow window(nav::loadBitmap);
  if (batch.telemetry) window.setTelemetryFile(*batch.telemetry);
  window.show();
  return app->exec();
}

}  // namespace navmap
