// Runs in the main window: the readouts and the status line during and after
// a run, the repaint of only what changed at each cycle, a signal or a close
// during a run, and the same flight as batch mode flies it.

#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <gtest/gtest.h>

#include <csignal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "common/click.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::InTempDir;
using testing::NavsimWindow;

// A readout's new text during a run shows as a box filled afresh with it
// shows it (the window changes the text in place), with no undo step and the
// cursor at the start; the status line takes the whole width under the panel
// whatever its text, and room for a second line when it has one.
TEST_F(NavsimWindow, ReadoutsAndStatusLineShowEachNewTextAsAFreshOne) {
  window->show();
  auto* memo = control<QPlainTextEdit>("Memo11");
  QPlainTextEdit fresh(memo->parentWidget());
  fresh.setGeometry(memo->geometry().translated(0, 300));
  fresh.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fresh.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  fresh.show();
  memo->moveCursor(QTextCursor::End);  // where a click in the box would leave it
  const char* texts[] = {"3", "-1234,5", "", "12\n34", "7,25"};
  const int oneLine = window->statusLine()->height();
  window->click([&] {
    for (const char* text : texts) {
      form.memoN(11).set(text);
      window->host().cycleEnd();
      fresh.setPlainText(QString::fromUtf8(text));
      EXPECT_EQ(memo->toPlainText(), QString::fromUtf8(text));
      EXPECT_EQ(memo->grab().toImage(), fresh.grab().toImage()) << text;
      EXPECT_FALSE(memo->document()->isUndoAvailable()) << text;
      EXPECT_EQ(memo->textCursor().position(), 0) << text;
      QCoreApplication::processEvents();
      EXPECT_EQ(window->statusLine()->width(), window->statusLine()->parentWidget()->width());
    }
    window->host().status("une note\nsur deux lignes");
    QCoreApplication::processEvents();
    EXPECT_GT(window->statusLine()->height(), oneLine);
  }, RunKind::Start);
}

// The window's host over a simulated tick and a scripted pointer, which
// after each cycle has the window repaint what changed and compares what it
// shows with a whole repaint of it.
class RepaintCheckingHost final : public RunHost {
 public:
  RepaintCheckingHost(MainWindow& window, std::function<nav::TPoint(double)> pointer)
      : window_(window), inner_(window.host()), pointer_(std::move(pointer)) {}

  uint32_t tick() override { return now_; }
  void idle(uint32_t ms) override { now_ += ms; }
  nav::TPoint cursor(double t) override { return pointer_(t); }
  nav::Canvas& canvas() override { return inner_.canvas(); }
  Board& board() override { return inner_.board(); }
  void consoleLine(std::string_view) override {}
  void cycleEnd() override {
    inner_.cycleEnd();
    QCoreApplication::processEvents();
    ++cycles;
    // The window as shown: what its backing store holds after the
    // repaints of this cycle and those before it.
    const QImage shown = window_.screen()->grabWindow(window_.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QImage whole = window_.grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != whole.size()) {
      ADD_FAILURE() << "cycle " << cycles << ": shown " << shown.width() << "x" << shown.height();
      return;
    }
    for (int y = 0; y < whole.height(); ++y) {
      const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
      const auto* b = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
      if (std::equal(a, a + whole.width(), b)) continue;
      const int x = static_cast<int>(std::mismatch(a, a + whole.width(), b).first - a);
      if (++badCycles <= 3)
        ADD_FAILURE() << "cycle " << cycles << ": pixel (" << x << ", " << y << ") shows " << std::hex << a[x]
                      << " instead of " << b[x] << std::dec;
      break;
    }
  }
  bool closeRequested() override { return inner_.closeRequested(); }
  bool stopRequested() override { return inner_.stopRequested(); }
  bool interruptRequested() override { return inner_.interruptRequested(); }
  void runEnded(RunEnd why, double t, std::string_view message) override { inner_.runEnded(why, t, message); }
  void status(std::string_view text) override { inner_.status(text); }

  long cycles = 0;
  int badCycles = 0;

 private:
  MainWindow& window_;
  WindowHost& inner_;
  std::function<nav::TPoint(double)> pointer_;
  uint32_t now_ = 0;
};

// Each cycle repaints only the pixels of the panel, the readouts and the
// status line that changed: what the window shows after every cycle of a
// flight is what a whole repaint shows. The sample plan flown from the
// ground: the engine bars, the attitude and compass, the reference mark and
// the next leg's zone move, and the pointer stops the run at 40 s.
TEST_F(NavsimWindow, EachCycleShowsWhatAWholeRepaintShows) {
  InTempDir dir;
  std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", "Table1.txt");
  const char* values[8] = {"0", "0", "0", "0", "0", "0", "3000", "60"};
  for (int i = 0; i < 8; ++i)
    control<QLineEdit>(("Edit" + std::to_string(i + 1)).c_str())->setText(QString::fromLatin1(values[i]));
  control<QPushButton>("Button5")->click();  // conversion
  control<QPushButton>("Button4")->click();  // plan
  ASSERT_TRUE(errors.empty()) << errors.front();
  // The whole panel and the status line on show, wherever the screen is smaller.
  window->resize(MainWindow::kCanvasWidth, MainWindow::kCanvasHeight + window->statusBar()->height());
  QCoreApplication::processEvents();
  RepaintCheckingHost host(*window, [](double t) {
    if (t >= 10 && t < 11) return nav::TPoint{615, 115};  // the reference mark
    if (t >= 40) return nav::TPoint{270, 110};             // the stop square
    return kCursorNowhere;
  });
  RunHost* const windowHost = form.host;
  form.host = &host;
  control<QPushButton>("Button1")->click();
  form.host = windowHost;
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_GE(host.cycles, 200);
  EXPECT_EQ(host.badCycles, 0);
  EXPECT_TRUE(window->statusLine()->text().startsWith(QStringLiteral("start : vol arrêté par la zone d'arrêt")))
      << window->statusLine()->text().toStdString();
}

// A signal to the program during a run: the host asks the run to end, and
// the window closes once the run has ended.
TEST_F(NavsimWindow, AnInterruptEndsTheRunThenClosesTheWindow) {
  bool asked = false;
  window->click([&] {
    EXPECT_FALSE(window->host().interruptRequested());
    window->interrupt(SIGTERM);
    asked = window->host().interruptRequested();
    EXPECT_TRUE(window->isVisible()) << "the window stays until the run has ended";
  }, RunKind::Start);
  EXPECT_TRUE(asked);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(NavsimWindow, AnInterruptOutsideARunClosesTheWindowAtOnce) {
  ASSERT_TRUE(window->isVisible());
  window->interrupt(SIGINT);
  EXPECT_FALSE(window->isVisible());
}

TEST_F(NavsimWindow, CloseDuringAQuickCommandClosesAtOnce) {
  window->click([&] { window->close(); });
  EXPECT_FALSE(window->isVisible());
  EXPECT_FALSE(window->closeRequested());
}

TEST_F(NavsimWindow, StatusLineFollowsARunAndTellsHowItEnded) {
  form.decimalSeparator = ',';
  QString during;
  window->click([&] {
    form.t = 12.4;
    form.ivoy = 3;
    form.z = 301.4;
    window->host().cycleEnd();
    during = window->statusLine()->text();
    window->host().status("mot1.txt : écriture impossible");
    window->host().runEnded(RunEnd::TimeLimit, 10800, {});
  }, RunKind::Start);
  EXPECT_EQ(during, QStringLiteral("start en cours : t = 12,4 s, étape 3, altitude 301 m"));
  EXPECT_EQ(window->statusLine()->text(),
            QStringLiteral("start : vol terminé, durée maximale atteinte (t = 10800,0 s, étape 3, altitude 301 m)"
                           " — mot1.txt : écriture impossible"));

  // The manual copy has no plan: no leg; on the ground it says so.
  struct Case {
    RunEnd why;
    const char* message;
    const char* expected;
  } cases[] = {
      {RunEnd::StopZone, "", "copie manuelle : vol arrêté par la zone d'arrêt (t = 15,2 s, altitude 0 m, au sol)"},
      {RunEnd::WindowClosed, "", "copie manuelle : vol arrêté, fenêtre fermée (t = 15,2 s, altitude 0 m, au sol)"},
      {RunEnd::Interrupted, "",
       "copie manuelle : vol interrompu, programme arrêté par un signal (t = 15,2 s, altitude 0 m, au sol)"},
      {RunEnd::Error, "Division par zéro", "copie manuelle : vol interrompu par une erreur à t = 15,2 s : Division par zéro"},
  };
  for (const Case& c : cases) {
    errors.clear();
    window->click([&] {
      form.t = 15.2;
      form.z = 0;
      window->host().runEnded(c.why, 15.2, c.message);
      if (c.why == RunEnd::Error) throw nav::ClickError(c.message);
    }, RunKind::Manual);
    EXPECT_EQ(window->statusLine()->text(), QString::fromUtf8(c.expected));
  }
  // A quick command leaves the status line alone.
  window->click([] {});
  EXPECT_EQ(window->statusLine()->text(), QString::fromUtf8(cases[3].expected));
}

// The real runs report their end through the core.
TEST_F(NavsimWindow, StatusLineAfterRealRuns) {
  InTempDir dir;
  // The design-time texts: the start run fails at its set-up, on the first
  // box it reads.
  control<QPushButton>("Button1")->click();
  EXPECT_EQ(window->statusLine()->text(), QStringLiteral("latitude Nord (m) : nombre attendu, séparateur décimal « . »"));

  const char* values[8] = {"0", "0", "0", "0", "0", "0", "3000", "500"};
  for (int i = 0; i < 8; ++i)
    control<QLineEdit>(("Edit" + std::to_string(i + 1)).c_str())->setText(QString::fromLatin1(values[i]));
  errors.clear();
  QCursor::setPos(window->mapToGlobal(QPoint(-50, -50)));
  // No plan loaded: the run says why the vehicle stays on the ground (seen
  // once the run has waited for its whole second and flown a few cycles).
  QString during;
  QTimer::singleShot(1300, window.get(), [this, &during] {
    during = window->statusLine()->text();
    window->close();
  });
  ::testing::internal::CaptureStdout();
  control<QPushButton>("Button1")->click();
  ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(during.startsWith(QStringLiteral("start en cours : t = "))) << during.toStdString();
  EXPECT_TRUE(during.endsWith(QStringLiteral(", au sol — aucun plan chargé : le véhicule reste au sol")))
      << during.toStdString();
  const QString end = window->statusLine()->text();
  EXPECT_TRUE(end.startsWith(QStringLiteral("start : vol arrêté, fenêtre fermée (t = "))) << end.toStdString();
  EXPECT_TRUE(end.endsWith(QStringLiteral("— aucun plan chargé : le véhicule reste au sol"))) << end.toStdString();
  EXPECT_TRUE(errors.empty());
}

// The same short flight through the window and through batch mode: the same
// console trace, the same readouts, the same engine files. The cursor rests on
// the stop zone, so the run ends after its second cycle.
TEST_F(NavsimWindow, WindowAndBatchFlyTheSameFlight) {
  InTempDir dir;
  const char* values[8] = {"120", "-35", "60", "50", "45", "2", "10000", "2000"};
  for (int i = 0; i < 8; ++i)
    control<QLineEdit>(("Edit" + std::to_string(i + 1)).c_str())->setText(QString::fromLatin1(values[i]));
  QCursor::setPos(window->canvasView()->mapToGlobal(QPoint(260, 110)));
  if (window->host().cursor(0) != nav::TPoint{260, 110}) GTEST_SKIP() << "skipped: this platform does not move the cursor";

  ::testing::internal::CaptureStdout();
  control<QPushButton>("Button1")->click();
  std::fflush(stdout);
  const std::string windowTrace = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(errors.empty()) << errors.front();
  std::string windowOut = windowTrace;
  for (int n = 1; n <= 17; ++n) windowOut += "Memo" + std::to_string(n) + ": " + form.memoN(n).text() + "\n";
  std::vector<std::string> windowFiles;
  for (int n = 1; n <= 8; ++n) {
    std::ifstream in("mot" + std::to_string(n) + ".txt", std::ios::binary);
    windowFiles.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  std::ofstream("cursor.txt") << "0 260 110\n";
  BatchOptions options{.fast = true, .presses = {findButton("start")}};
  for (int i = 0; i < 8; ++i) options.edits[i] = values[i];
  std::string error;
  ASSERT_TRUE(loadCursorFile("cursor.txt", options.cursor, error)) << error;
  char* outBuf = nullptr;
  size_t outLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  NullBoard board;
  const int status = runBatch(options, board, out, stderr, nullptr);
  std::fclose(out);
  const std::string batchOut(outBuf, outLen);
  std::free(outBuf);

  EXPECT_EQ(status, 0);
  EXPECT_EQ(std::count(windowTrace.begin(), windowTrace.end(), '\n'), 2);
  EXPECT_TRUE(window->statusLine()->text().startsWith(
      QStringLiteral("start : vol arrêté par la zone d'arrêt (t = 0.4 s, étape 1, altitude ")))
      << window->statusLine()->text().toStdString();
  EXPECT_EQ(batchOut, windowOut);
  for (int n = 1; n <= 8; ++n) {
    std::ifstream in("mot" + std::to_string(n) + ".txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), windowFiles[n - 1])
        << "mot" << n << ".txt";
  }
}

}  // namespace
}  // namespace navsim
