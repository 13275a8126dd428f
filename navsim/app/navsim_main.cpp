#include "navsim/app/navsim_main.h"

#include <QApplication>
#include <algorithm>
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
#include "navsim/app/campaignmain.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/form.h"
#include "navsim/data/flightdata.h"
#include "navsim/data/outputs.h"

namespace navsim {

namespace {

// The options that set an edit box, and the box each one fills.
struct EditOption {
  const char* name;
  EditBox box;
  const char* help;
};
constexpr std::array<EditOption, kEditBoxes> kEditOptions = {{
    {"altitude", kEditAltitude, "altitude, m (the box \"altitude (m)\")"},
    {"north", kEditNorth, "north of the base point, m (the box \"latitude Nord (m)\")"},
    {"east", kEditEast, "east of the base point, m (the box \"londitude Est (m)\")"},
    {"speed", kEditSpeed, "total speed, km/h (the box \"vitesse abs (km/h)\")"},
    {"heading", kEditHeading, "heading, degrees from north toward east (the box \"lacet (degre)\")"},
    {"vspeed", kEditVerticalSpeed, "vertical speed, km/h, up positive (the box \"vitesse vert (km/h)\")"},
    {"oxidiser", kEditOxidiser, "oxidiser, kg (the box \"comburant\")"},
    {"fuel", kEditFuel, "fuel, kg (the box \"carburant\")"},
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
  };
  options.insert(options.end(), more.begin(), more.end());
  // The flight data outputs, from their table: an option with a row per file
  // kind is given once for each.
  for (const OutputFormat& f : outputFormats()) {
    if (!f.help) continue;
    const bool repeated =
        std::count_if(outputFormats().begin(), outputFormats().end(),
                      [&](const OutputFormat& g) { return std::string_view(g.option) == f.option; }) > 1;
    options.push_back({.name = f.option, .value = f.value, .help = f.help, .use = OptionUse::Both,
                       .count = repeated ? OptionCount::Repeated : OptionCount::Once});
  }

  return nav::CommandLine({.name = "navsim",
                           .windowWhat = "opens the window",
                           .batchWhat = "presses the buttons in order without a window",
                           .notes = nav::buttonList(kButtons)},
                          std::move(options));
}

// The flight data outputs from the command line; the cause of a usage error.
std::optional<std::string> readDataOptions(const nav::CommandLine& cl, DataOptions& o) {
  for (const std::string& name : dataOptionNames())
    for (const std::string& value : cl.values(name))
      if (std::optional<std::string> error = setDataOption(name, value, o)) return error;
  return std::nullopt;
}

// The batch options from the command line; the cause of a usage error.
std::optional<std::string> readBatchOptions(const nav::CommandLine& cl, BatchOptions& o) {
  if (std::optional<std::string> error = nav::readPresses(cl, findButton, o.presses)) return error;
  o.fast = cl.isSet("fast");
  for (const EditOption& e : kEditOptions) o.edits[e.box - 1] = cl.value(e.name);
  if (std::optional<std::string> error = nav::readSnapshot(cl, o.snapshot)) return error;
  if (const std::optional<std::string> cursor = cl.value("cursor")) {
    std::string error;
    if (!loadCursorFile(*cursor, o.cursor, error)) return error;
  }
  return std::nullopt;
}

}  // namespace

int navsimMain(int argc, char** argv) {
  if (isCampaignCommand(argc, argv)) {
    NullBoard board;
    return campaignMain(argc, argv, board);
  }
  nav::CommandLine cl = commandLine();
  if (const std::optional<int> status = cl.parse(argc, argv)) return *status;
  BatchOptions batch;
  if (cl.batch()) {
    if (const std::optional<std::string> reason = readBatchOptions(cl, batch)) return cl.usageError(*reason);
  }
  DataOptions outputs;  // the flight data, in the window and in batch mode
  if (const std::optional<std::string> reason = readDataOptions(cl, outputs)) return cl.usageError(*reason);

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

  if (cl.batch()) {
    std::unique_ptr<FlightData> data;
    if (outputs.any()) data = std::make_unique<FlightData>(outputs, stderr);
    return runBatch(batch, *board, stdout, stderr, nav::savePng, data.get());
  }

  std::unique_ptr<QApplication> app = nav::openDisplay("navsim", argc, argv);
  if (!app) return 2;
  // Qt sets the C library's locale from the environment; the text files are
  // written with a decimal point whatever the user's locale, so the numeric
  // part stays "C". The edit boxes use the user's separator explicitly.
  std::setlocale(LC_NUMERIC, "C");

  std::unique_ptr<FlightData> data;
  if (outputs.any()) data = std::make_unique<FlightData>(outputs, stderr);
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
