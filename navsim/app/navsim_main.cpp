#include "navsim/app/navsim_main.h"

#include <QApplication>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/localereal.h"
#include "common/qt/qtsupport.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/batch.h"
#include "navsim/core/flightdata.h"
#include "navsim/core/form.h"
#include "navsim/data/trackfiles.h"

namespace navsim {

int navsimMain(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  bool batch = false;
  for (const std::string& a : args) batch = batch || a == "--batch";
  if (batch) return runBatch(args, stdout, stderr, nav::savePng, sessionWriters());
  // The window takes the flight data options only.
  DataOptions dataOptions;
  for (size_t i = 0; i < args.size(); ++i) {
    std::string error;
    if (!takeDataOption(args, i, dataOptions, error)) error = "unexpected argument '" + args[i] + "'";
    if (!error.empty()) {
      std::fprintf(stderr, "navsim: %s\n%s", error.c_str(), usageText());
      return 2;
    }
  }

  QApplication app(argc, argv);
  // Qt sets the C library's locale from the environment; the text files are
  // written with a decimal point whatever the user's locale, so the numeric
  // part stays "C". The edit boxes use the user's separator explicitly.
  std::setlocale(LC_NUMERIC, "C");

  std::unique_ptr<FlightData> data;
  if (dataOptions.any()) data = std::make_unique<FlightData>(dataOptions, sessionWriters(), stderr);
  TForm1 form;
  form.decimalSeparator = nav::localeDecimalSeparator();
  form.observer = data.get();
  int status = 0;
  {
    MainWindow window(form);
    window.show();
    status = app.exec();
  }
  form.trajectoire.close();
  return status;
}

}  // namespace navsim
