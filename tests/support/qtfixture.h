#pragma once
// What the window tests share: one application object for the whole test
// program, and a short recorded session of the sample flight.

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/app/mainwindow.h"
#include "navsim/app/replaybar.h"
#include "navsim/session/journal.h"
#include "samplefixture.h"

namespace navsim::testing {

// Made by whichever test needs it first.
inline void ensureApplication() {
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  static int argc = 1;
  static char name[] = "test_qt";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
}

// The sample plan converted, loaded and flown from the ground with 3000 kg of
// oxidiser and 60 kg of fuel in the current folder, the pointer on the
// reference mark at 20 s and on the stop square at 60 s (301 cycles),
// recorded into the journal `path`. False with a reason.
inline bool recordSampleSession(const std::string& path, std::string& error) {
  copySamplePlan();
  BatchOptions o;
  o.fast = true;
  typeSampleConditions(o, "60");
  for (const char* name : {"conversion", "plan", "start"}) o.presses.push_back(findButton(name));
  if (!o.cursor.parse("20 615 115\n21 0 0\n60 270 110\n", error)) return false;
  JournalRecorder rec;
  if (!rec.open(path, "test", '.', error)) return false;
  NullBoard board;
  std::FILE* out = std::fopen("console.txt", "wb");
  runBatch(o, board, out, stderr, nullptr, nullptr, &rec);
  std::fclose(out);
  return true;
}

// That session recorded in the current folder and opened in the main window
// in replay mode, from a folder "replay" made beside the journal (where the
// replay's working folder stays empty).
struct SampleReplay {
  Journal journal;
  TForm1 form;
  std::unique_ptr<MainWindow> window;  // goes before the form it shows
  ReplayBar* bar = nullptr;            // the window's

  // False with a reason.
  bool open(std::string& error) {
    ensureApplication();
    if (!recordSampleSession("j.navjournal", error) || !readJournal("j.navjournal", journal, error)) return false;
    std::filesystem::create_directory("replay");
    std::filesystem::current_path("replay");
    window = std::make_unique<MainWindow>(form);
    bar = new ReplayBar(*window, journal);
    window->setReplayMode(QStringLiteral("j.navjournal"), bar);
    return true;
  }
};

}  // namespace navsim::testing
