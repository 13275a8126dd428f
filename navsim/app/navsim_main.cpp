#include "navsim/app/navsim_main.h"

#include <QApplication>
#include <array>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/localereal.h"
#include "common/qt/cmdline.h"
#include "common/qt/display.h"
#include "common/qt/qtsupport.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/flightdata.h"
#include "navsim/core/form.h"
#include "navsim/data/trackfiles.h"

namespace navsim {

namespace {

// The options that set an edit box, in box order (Edit1 .. Edit8).
struct EditOption {
  const char* name;
  const char* help;
};
constexpr std::array<EditOption, 8> kEditOptions = {{
    {"altitude", "the text of Edit1: altitude, m"},
    {"north", "the text of Edit2: north of the base, m"},
    {"east", "the text of Edit3: east of the base, m"},
    {"speed", "the text of Edit4: total speed, km/h"},
    {"heading", "the text of Edit5: heading, degrees"},
    {"vspeed", "the text of Edit6: vertical speed, km/h"},
    {"oxidiser", "the text of Edit7: oxidiser, kg"},
    {"fuel", "the text of Edit8: fuel, kg"},
}};

// The board driver library when --boards is not given.
constexpr const char* kBoardsVariable = "NAVSIM_BOARDS";

nav::CommandLine commandLine() {
  using nav::OptionCount;
  using nav::OptionUse;
  std::vector<nav::CliOption> options = {
      {.name = "press", .value = "BUTTON", .help = "press BUTTON; repeat it to press several, in order",
       .count = OptionCount::Required, .missing = "given no button"},
      {.name = "fast", .help = "simulated time: the runs do not wait for the clock"},
  };
  for (const EditOption& e : kEditOptions) options.push_back({.name = e.name, .value = "T", .help = e.help});
  const std::vector<nav::CliOption> more = {
      {.name = "cursor", .value = "FILE", .help = "the cursor over each run's time, from lines 'T X Y'"},
      {.name = "snapshot", .value = "FILE.png", .help = "save the instrument panel after the last press"},
      {.name = "boards", .value = "LIBRARY", .help = "drive the boards through this driver library (or $NAVSIM_BOARDS)",
       .use = OptionUse::Both},
      {.name = "telemetry", .value = "FILE.csv", .help = "write one row per cycle of every run to FILE.csv",
       .use = OptionUse::Both},
      {.name = "track", .value = "FILE", .help = "write the flown track to FILE.kml or FILE.gpx; give it once for each",
       .use = OptionUse::Both, .count = OptionCount::Repeated},
      {.name = "plot", .value = "FILE.png|FILE.svg", .help = "draw the session's flight against time after each run",
       .use = OptionUse::Both},
      {.name = "nmea", .value = "HOST:PORT", .help = "send the position as NMEA sentences over UDP every simulated second",
       .use = OptionUse::Both},
  };
  options.insert(options.end(), more.begin(), more.end());

  return nav::CommandLine({.name = "navsim",
                           .windowWhat = "opens the window",
                           .batchWhat = "presses the buttons in order without a window",
                           .notes = nav::buttonList(kButtons)},
                          std::move(options));
}

// The flight data outputs from the command line; the cause of a usage error.
std::optional<std::string> readDataOptions(const nav::CommandLine& cl, DataOptions& o) {
  for (const char* name : nav::kDataOptionNames)
    for (const std::string& value : cl.values(name))
      if (std::optional<std::string> error = setDataOption(name, value, o)) return error;
  return std::nullopt;
}

// The batch options from the command line; the cause of a usage error.
std::optional<std::string> readBatchOptions(const nav::CommandLine& cl, BatchOptions& o) {
  if (std::optional<std::string> error = nav::readPresses(cl, findButton, o.presses)) return error;
  o.fast = cl.isSet("fast");
  for (size_t k = 0; k < kEditOptions.size(); ++k) o.edits[k] = cl.value(kEditOptions[k].name);
  if (std::optional<std::string> error = nav::readSnapshot(cl, o.snapshot)) return error;
  if (const std::optional<std::string> cursor = cl.value("cursor")) {
    std::string error;
    if (!loadCursorFile(*cursor, o.cursor, error)) return error;
  }
  return std::nullopt;
}

}  // namespace

int navsimMain(int argc, char** argv) {
  nav::CommandLine cl = commandLine();
  if (const std::optional<int> status = cl.parse(argc, argv)) return *status;
  BatchOptions batch;  // its flight data options serve the window too
  if (cl.batch()) {
    if (const std::optional<std::string> reason = readBatchOptions(cl, batch)) return cl.usageError(*reason);
  }
  if (const std::optional<std::string> reason = readDataOptions(cl, batch.data)) return cl.usageError(*reason);

  // The boards: the driver library named, bound before anything runs, or none.
  std::optional<std::string> library = cl.value("boards");
  if (!library) {
    const char* v = std::getenv(kBoardsVariable);
    if (v && *v) library = v;
  }
  std::unique_ptr<Board> board = std::make_unique<NullBoard>();
  if (library && !library->empty()) {
    std::string error;
    std::unique_ptr<LibraryBoard> bound = LibraryBoard::load(*library, error);
    if (!bound) return cl.cannotStart(error);
    board = std::move(bound);
  }

  if (cl.batch()) return runBatch(batch, *board, stdout, stderr, nav::savePng, sessionWriters());

  std::unique_ptr<QApplication> app = nav::openDisplay("navsim", argc, argv);
  if (!app) return 2;
  // Qt sets the C library's locale from the environment; the text files are
  // written with a decimal point whatever the user's locale, so the numeric
  // part stays "C". The edit boxes use the user's separator explicitly.
  std::setlocale(LC_NUMERIC, "C");

  std::unique_ptr<FlightData> data;
  if (batch.data.any()) data = std::make_unique<FlightData>(batch.data, sessionWriters(), stderr);
  TForm1 form;
  form.decimalSeparator = nav::localeDecimalSeparator();
  form.observer = data.get();
  int status = 0;
  {
    MainWindow window(form);
    window.host().setBoard(*board);
    window.show();
    status = app->exec();
  }
  form.trajectoire.close();
  return status;
}

}  // namespace navsim
