// The main window's time bar: its speeds, pause and stop with their keys,
// their pace in the status line and its replay, and a real run paused then
// stopped.

#include <QAction>
#include <QCursor>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTableView>
#include <QTimer>
#include <QTest>
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "navsim/app/mainwindow.h"
#include "navsim/flightview/qt/flightviewwindow.h"
#include "navsim/plan/qt/planeditor.h"
#include "navsim/core/clocks.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"
#include "linearreplay.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::InTempDir;
using testing::NavsimWindow;

// The time bar: its actions, their keys (named in their tooltips), when they
// can be used, and what they do to the pace of the runs.
TEST_F(NavsimWindow, TimeBarSpeedsPauseAndStop) {
  struct Key {
    const char* action;
    QKeySequence key;
    const char* named;
    int scale;  // speeds only
  } keys[] = {
      {"vitesse1", QKeySequence(Qt::Key_F5), "F5", 1},      {"vitesse2", QKeySequence(Qt::Key_F6), "F6", 2},
      {"vitesse5", QKeySequence(Qt::Key_F7), "F7", 5},      {"vitesse10", QKeySequence(Qt::Key_F8), "F8", 10},
      {"vitesse100", QKeySequence(Qt::Key_F9), "F9", 100},  {"vitesseMax", QKeySequence(Qt::Key_F10), "F10", 0},
      {"pause", QKeySequence(Qt::Key_F4), "F4", -1},        {"arret", QKeySequence(Qt::Key_Escape), "Échap", -1},
      {"dernierDepart", QKeySequence(Qt::Key_F2), "F2", -1},
  };
  const auto action = [&](const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); };
  for (const Key& k : keys) {
    SCOPED_TRACE(k.action);
    QAction* a = action(k.action);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->shortcut(), k.key);
    EXPECT_TRUE(a->toolTip().contains(QString::fromUtf8(k.named))) << a->toolTip().toStdString();
    EXPECT_NE(window->findChild<QWidget*>(QStringLiteral("timebar"))->findChild<QToolButton*>(a->objectName()), nullptr);
    // Outside a run: the speed can be chosen, nothing paused or stopped.
    EXPECT_EQ(a->isEnabled(), std::string(k.action) != "pause" && std::string(k.action) != "arret");
    if (k.scale >= 0) {
      a->trigger();
      EXPECT_EQ(window->host().clock().scale(), k.scale);
      EXPECT_TRUE(a->isChecked());
    }
  }
  // Under the status line.
  EXPECT_GT(window->findChild<QWidget*>(QStringLiteral("timebar"))->mapTo(window.get(), QPoint(0, 0)).y(),
            window->statusLine()->mapTo(window.get(), QPoint(0, 0)).y());

  form.decimalSeparator = ',';
  WindowHost& host = window->host();
  QString atTen, paused, stopping;
  bool stopSeen = false, pauseEnabled = false, restoreEnabled = true;
  window->click([&] {
    form.t = 12.4;
    form.ivoy = 3;
    form.z = 301.4;
    pauseEnabled = action("pause")->isEnabled();
    restoreEnabled = action("dernierDepart")->isEnabled();
    action("vitesse10")->trigger();
    host.cycleEnd();
    atTen = window->statusLine()->text();
    // Paused: the tick stands still while the window goes on handling its events.
    action("pause")->trigger();
    paused = window->statusLine()->text();
    const uint32_t before = host.tick();
    bool timerRan = false;
    QTimer::singleShot(5, window.get(), [&] { timerRan = true; });
    for (int i = 0; i < 3; ++i) host.idle(200);
    EXPECT_EQ(host.tick(), before);
    EXPECT_TRUE(timerRan);
    // The stop: the rest of a wait is skipped, and the core is told.
    action("arret")->trigger();
    stopping = window->statusLine()->text();
    stopSeen = host.stopRequested();
    host.idle(200);
    EXPECT_EQ(host.tick(), before + 200);
    host.runEnded(RunEnd::UserStop, 12.4, {});
  }, RunKind::Start);
  EXPECT_TRUE(pauseEnabled);
  EXPECT_FALSE(restoreEnabled);
  EXPECT_EQ(atTen, QStringLiteral("start en cours, ×10 : t = 12,4 s, étape 3, altitude 301 m"));
  EXPECT_EQ(paused, QStringLiteral("start en pause, ×10 : t = 12,4 s, étape 3, altitude 301 m"));
  EXPECT_EQ(stopping, QStringLiteral("start : arrêt demandé"));
  EXPECT_TRUE(stopSeen);
  EXPECT_EQ(window->statusLine()->text(),
            QStringLiteral("start : vol arrêté par l'utilisateur (t = 12,4 s, étape 3, altitude 301 m)"));
  // After the run: unpaused, nothing to stop, the speed kept for the next one.
  EXPECT_FALSE(host.clock().paused());
  EXPECT_FALSE(action("pause")->isChecked());
  EXPECT_FALSE(action("arret")->isEnabled());
  EXPECT_FALSE(host.stopRequested());
  EXPECT_EQ(host.clock().scale(), 10);
}

// The run's keys act from the flight view and the plan editor as from the
// main window: the speed, the pause and the stop, wherever the keys are.
TEST_F(NavsimWindow, TheRunKeysActFromEveryWindow) {
  InTempDir dir;
  std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", "Table1.txt");
  WindowHost& host = window->host();
  std::vector<std::string> problems;
  window->click([&] {
    window->showFlightView();
    window->showPlanEditor();
    for (QWidget* other : {static_cast<QWidget*>(window->flightView()), static_cast<QWidget*>(window->planEditor())}) {
      const std::string name = other->objectName().toStdString() + " (" + other->windowTitle().toStdString() + ")";
      other->activateWindow();
      if (!QTest::qWaitForWindowActive(other)) {
        problems.push_back("skipped: this platform activates no window");
        return;
      }
      QWidget* keys = QApplication::focusWidget() ? QApplication::focusWidget() : other;
      if (keys->window() != other) keys = other;
      QTest::keyClick(keys, Qt::Key_F6);
      if (host.clock().scale() != 2) problems.push_back(name + ": F6 did not set ×2");
      QTest::keyClick(keys, Qt::Key_F10);
      if (host.clock().scale() != ScaledTick::kNoLimit) problems.push_back(name + ": F10 did not set the fastest");
      QTest::keyClick(keys, Qt::Key_F4);
      if (!host.clock().paused()) problems.push_back(name + ": F4 did not pause");
      QTest::keyClick(keys, Qt::Key_F4);
      if (host.clock().paused()) problems.push_back(name + ": F4 did not resume");
    }
    // Échap while a cell is being typed in cancels the typing, not the run.
    QTableView* table = window->planEditor()->table();
    table->setCurrentIndex(table->model()->index(0, 0));
    table->edit(table->currentIndex());
    const auto typing = [table] {
      QWidget* f = QApplication::focusWidget();
      return f && table->viewport()->isAncestorOf(f);
    };
    if (typing()) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
      if (host.stopRequested()) problems.push_back("Échap in a cell being typed in stopped the run");
      if (typing()) problems.push_back("Échap did not cancel the typing");
    } else {
      problems.push_back("no cell of the plan editor could be typed in");
    }
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : static_cast<QWidget*>(window->planEditor()), Qt::Key_Escape);
    if (!host.stopRequested()) problems.push_back("Échap from the plan editor did not stop the run");
    host.runEnded(RunEnd::UserStop, 1, {});
  }, RunKind::Start);
  if (!problems.empty() && problems.front().rfind("skipped", 0) == 0) GTEST_SKIP() << problems.front();
  for (const std::string& p : problems) ADD_FAILURE() << p;
}

// Stands between the window and its journal, and keeps the status line the
// window shows at the end of each cycle of a run.
class StatusWatch final : public SessionRecorder, public RunHost {
 public:
  StatusWatch(JournalRecorder& journal, MainWindow& window) : journal_(journal), window_(window) {}

  void press(const Button& button, const std::array<std::string, 8>& edits) override { journal_.press(button, edits); }
  RunHost& host(RunHost& real) override {
    inner_ = &journal_.host(real);
    return *this;
  }
  FileSource& files() override { return journal_.files(); }
  void pace(int scale, bool paused) override { journal_.pace(scale, paused); }

  uint32_t tick() override { return inner_->tick(); }
  void idle(uint32_t ms) override { inner_->idle(ms); }
  nav::TPoint cursor(double t) override { return inner_->cursor(t); }
  std::optional<nav::TPoint> pointerOutside() const override { return inner_->pointerOutside(); }
  nav::Canvas& canvas() override { return inner_->canvas(); }
  Board& board() override { return inner_->board(); }
  void consoleLine(std::string_view line) override { inner_->consoleLine(line); }
  void cycleEnd() override {
    inner_->cycleEnd();
    shown.push_back(window_.statusLine()->text().toStdString());
  }
  bool closeRequested() override { return inner_->closeRequested(); }
  bool stopRequested() override { return inner_->stopRequested(); }
  bool interruptRequested() override { return inner_->interruptRequested(); }
  void runStarted() override { inner_->runStarted(); }
  void runEnded(RunEnd why, double t, std::string_view message) override { inner_->runEnded(why, t, message); }
  void status(std::string_view text) override { inner_->status(text); }

  std::vector<std::string> shown;  // after each cycle

 private:
  JournalRecorder& journal_;
  MainWindow& window_;
  RunHost* inner_ = nullptr;
};

// A run flown at ×100, paused and resumed, then at ×10, ×5 and stopped: its
// journal's replay shows at every cycle the status line the window showed,
// and at the end the same end.
TEST_F(NavsimWindow, ARunsPaceAndPauseComeBackInItsReplaysStatusLine) {
  InTempDir dir;
  std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/cheminspatial.txt", "cheminspatial.txt");
  auto journal = std::make_unique<JournalRecorder>();
  std::string error;
  ASSERT_TRUE(journal->open("j.navjournal", "navsim-test", form.decimalSeparator, error)) << error;
  StatusWatch watch(*journal, *window);
  window->setRecorder(&watch);
  control<QPushButton>("Button4")->click();
  const char* values[8] = {"0", "0", "0", "0", "0", "0", "3000", "60"};
  for (int i = 0; i < 8; ++i) window->editBox(i + 1)->setText(QString::fromLatin1(values[i]));
  QCursor::setPos(window->mapToGlobal(QPoint(-50, -50)));
  const auto action = [&](const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); };
  action("vitesse100")->trigger();
  QTimer::singleShot(100, window.get(), [&] { action("pause")->trigger(); });
  QTimer::singleShot(160, window.get(), [&] { action("pause")->trigger(); });
  QTimer::singleShot(220, window.get(), [&] { action("vitesse10")->trigger(); });
  QTimer::singleShot(400, window.get(), [&] { action("vitesse5")->trigger(); });
  QTimer::singleShot(600, window.get(), [&] { action("arret")->trigger(); });
  ::testing::internal::CaptureStdout();
  control<QPushButton>("Button1")->click();
  ::testing::internal::GetCapturedStdout();
  action("vitesse1")->trigger();
  const std::string end = window->statusLine()->text().toStdString();
  window->setRecorder(nullptr);
  journal.reset();
  ASSERT_GT(watch.shown.size(), 20u);

  std::ifstream in("j.navjournal", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (const char* line : {"\npace 100\n", "\npace 10 ", "\npace 5 ", "\npause ", "\nresume "})
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text.substr(0, 1500);
  Journal j;
  ASSERT_TRUE(parseJournal(text, j, error)) << error;
  std::filesystem::create_directory("replay");
  std::filesystem::current_path("replay");
  nav::NullCanvas canvas;
  testing::LinearReplay linear(j, canvas);
  std::vector<std::string> replayed;
  while (linear.replay.nextCycle()) replayed.push_back(linear.host.statusText());
  ASSERT_EQ(replayed.size(), watch.shown.size());
  // The stop asked for shows until the run's end, which the replay knows only then.
  EXPECT_EQ(watch.shown.back(), "start : arrêt demandé");
  for (size_t i = 0; i + 1 < replayed.size(); ++i) EXPECT_EQ(replayed[i], watch.shown[i]) << "cycle " << i + 1;
  EXPECT_EQ(replayed.back(), end);
  EXPECT_TRUE(errors.empty());
}

// A real start run at no limit, paused, then stopped by the stop action: the
// run ends after its current cycle with the status line saying so.
TEST_F(NavsimWindow, RealRunPausedThenStopped) {
  InTempDir dir;
  std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/cheminspatial.txt", "cheminspatial.txt");
  control<QPushButton>("Button4")->click();
  const char* values[8] = {"0", "0", "0", "0", "0", "0", "3000", "60"};
  for (int i = 0; i < 8; ++i) window->editBox(i + 1)->setText(QString::fromLatin1(values[i]));
  QCursor::setPos(window->mapToGlobal(QPoint(-50, -50)));
  const auto action = [&](const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); };
  action("vitesseMax")->trigger();
  QString during, paused;
  double pausedAt = -1, laterAt = -2;
  QTimer::singleShot(200, window.get(), [&] {
    during = window->statusLine()->text();
    action("pause")->trigger();
    pausedAt = form.t;
    paused = window->statusLine()->text();
  });
  QTimer::singleShot(500, window.get(), [&] {
    laterAt = form.t;
    action("arret")->trigger();
  });
  ::testing::internal::CaptureStdout();
  control<QPushButton>("Button1")->click();
  const std::string console = ::testing::internal::GetCapturedStdout();
  EXPECT_TRUE(during.startsWith(QStringLiteral("start en cours, au plus vite : t = "))) << during.toStdString();
  EXPECT_TRUE(paused.startsWith(QStringLiteral("start en pause, au plus vite : t = "))) << paused.toStdString();
  // Nothing moved during the pause but the cycle it stopped in.
  EXPECT_LE(laterAt - pausedAt, 0.2 + 1e-9);
  EXPECT_TRUE(window->statusLine()->text().startsWith(QStringLiteral("start : vol arrêté par l'utilisateur (t = ")))
      << window->statusLine()->text().toStdString();
  // One console line per cycle flown.
  EXPECT_EQ(static_cast<long>(std::count(console.begin(), console.end(), '\n')), std::lround(form.t / 0.2));
  EXPECT_TRUE(errors.empty());
  action("vitesse1")->trigger();
}

}  // namespace
}  // namespace navsim
