// The main window in replay mode: what it shows at each cycle of a recorded
// session, the controls that do not act, and the replay bar's keys.

#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/raster.h"
#include "navsim/app/mainwindow.h"
#include "navsim/app/replaybar.h"
#include "navsim/session/journal.h"
#include "linearreplay.h"
#include "qtfixture.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::InTempDir;

// The window in replay mode over a recorded session: a typed time, a step
// and the end show the panel, readouts and status line that flying there
// shows; the buttons and edit boxes show the session but do not act.
// The sample's recorded session (301 cycles) in a replay window.
class ReplayWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(replay.open(error)) << error;
    window = replay.window.get();
    bar = replay.bar;
    ASSERT_EQ(bar->timeline().cycles(), 301);
  }

  InTempDir dir;
  testing::SampleReplay replay;
  const Journal& j = replay.journal;
  TForm1& form = replay.form;
  MainWindow* window = nullptr;
  ReplayBar* bar = nullptr;
};

TEST_F(ReplayWindow, ShowsTheSessionAsFlyingThereDoesAndDoesNotAct) {
  const auto memoText = [&](int n) {
    return window->findChild<QPlainTextEdit*>(QStringLiteral("Memo%1").arg(n))->toPlainText().toStdString();
  };
  // What flying from the start to the same cycle shows.
  const auto expectAsFlown = [&](long cycle) {
    nav::RasterCanvas canvas(MainWindow::kCanvasWidth, MainWindow::kCanvasHeight, nav::clBtnFace);
    testing::LinearReplay linear(j, canvas);
    linear.flyTo(cycle, cycle == bar->timeline().cycles());
    EXPECT_EQ(bar->timeline().cycle(), cycle);
    EXPECT_TRUE(window->canvas().image().pixels == canvas.image().pixels) << "cycle " << cycle;
    for (int n = 1; n <= kMemoBoxes; ++n) EXPECT_EQ(memoText(n), linear.form.memoN(n).text()) << "cycle " << cycle;
    EXPECT_EQ(window->statusLine()->text().toStdString(), linear.host.statusText()) << "cycle " << cycle;
  };
  bar->seekTime(30);
  expectAsFlown(150);
  EXPECT_EQ(window->statusLine()->text().left(34).toStdString(), "start en cours : t = 30.0 s, étape");
  bar->step(1);
  expectAsFlown(151);
  bar->step(-1);
  expectAsFlown(150);
  bar->seekCycle(bar->timeline().cycles());
  expectAsFlown(301);
  EXPECT_TRUE(window->statusLine()->text().startsWith(QStringLiteral("start : vol arrêté par la zone d'arrêt")));

  // Pressing a button or typing into a box changes nothing.
  const double t = form.t;
  window->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
  EXPECT_EQ(form.t, t);
  EXPECT_TRUE(window->findChild<QLineEdit*>(QStringLiteral("Edit1"))->isReadOnly());
}

// The replay's keys act wherever the focus stands, a read-only box of the
// session included (it would otherwise keep the arrows, Home and End to move
// its text cursor); the time field keeps its keys for the time typed.
TEST_F(ReplayWindow, KeysMoveTheBarEvenFromABoxOfTheSession) {
  window->show();
  window->activateWindow();
  if (!QTest::qWaitForWindowActive(window)) GTEST_SKIP() << "skipped: this platform activates no window";
  auto* box = window->findChild<QLineEdit*>(QStringLiteral("Edit1"));
  auto* timeField = window->findChild<QLineEdit*>(QStringLiteral("replayTime"));
  bar->seekCycle(100);
  struct Step {
    Qt::Key key;
    long cycle;  // where the bar stands after the key
    int speed;
  } steps[] = {
      {Qt::Key_Right, 101, 1}, {Qt::Key_Left, 100, 1}, {Qt::Key_End, 301, 1},
      {Qt::Key_Home, 0, 1},    {Qt::Key_Plus, 0, 10},  {Qt::Key_Minus, 0, 1},
  };
  for (QLineEdit* focus : {box, static_cast<QLineEdit*>(nullptr)}) {
    for (const Step& s : steps) {
      if (focus) focus->setFocus();
      QTest::keyClick(focus ? static_cast<QWidget*>(focus) : window, s.key);
      EXPECT_EQ(bar->timeline().cycle(), s.cycle) << QKeySequence(s.key).toString().toStdString();
      EXPECT_EQ(bar->speed(), s.speed) << QKeySequence(s.key).toString().toStdString();
    }
    bar->seekCycle(100);
  }
  box->setFocus();
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_TRUE(bar->playing());
  QTest::keyClick(box, Qt::Key_Space);
  EXPECT_FALSE(bar->playing());
  EXPECT_EQ(box->text().toStdString(), form.editN(1));  // the session's text, untouched by the keys

  // Typing a time: the field keeps its keys, Enter goes there.
  timeField->setFocus();
  QTest::keyClicks(timeField, QStringLiteral("12,4"));
  QTest::keyClick(timeField, Qt::Key_Left);
  EXPECT_EQ(bar->timeline().cycle(), 100);
  EXPECT_EQ(timeField->cursorPosition(), 3);
  QTest::keyClick(timeField, Qt::Key_Return);
  EXPECT_EQ(bar->timeline().cycle(), bar->timeline().cycleAt(12.4));
}

// Playing through the snapshot times saves the panel at each, as flying
// there shows it, whatever the playing speed skips.
TEST_F(ReplayWindow, PlayingSavesThePanelAtEachSnapshotTime) {
  const double times[] = {0, 12.4, 40, 60.2};
  std::vector<std::pair<double, std::string>> snapshots;
  for (double t : times) snapshots.emplace_back(t, "at-" + std::to_string(t) + ".png");
  bar->snapshotsAt(snapshots);
  bar->seekCycle(0);
  for (int i = 0; i < 3; ++i) bar->faster();  // ×1000: several cycles a frame
  bar->play();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->playing(); }, 20000));
  for (const auto& [t, file] : snapshots) {
    SCOPED_TRACE(file);
    const long cycle = bar->timeline().cycleAt(t);
    nav::RasterCanvas canvas(MainWindow::kCanvasWidth, MainWindow::kCanvasHeight, nav::clBtnFace);
    testing::LinearReplay linear(j, canvas);
    linear.flyTo(cycle, cycle == bar->timeline().cycles());
    QImage saved(QString::fromStdString(file));
    ASSERT_FALSE(saved.isNull());
    const nav::Image& want = canvas.image();
    ASSERT_EQ(saved.width(), want.width);
    ASSERT_EQ(saved.height(), want.height);
    const QImage rgb = saved.convertToFormat(QImage::Format_RGB32);
    long differ = 0;
    for (int y = 0; y < want.height; ++y)
      for (int x = 0; x < want.width; ++x)
        differ += (rgb.pixel(x, y) & 0xffffff) != (want.pixels[size_t(y) * want.width + x] & 0xffffff);
    EXPECT_EQ(differ, 0);
  }
}

// The slider, its marks and the time field stand still while the replay
// moves: the position's text, whatever its digits, does not push them.
TEST_F(ReplayWindow, TheBarDoesNotMoveAsThePositionChanges) {
  window->resize(1300, window->height());
  window->show();
  auto* slider = window->findChild<QWidget*>(QStringLiteral("replaySlider"));
  auto* timeField = window->findChild<QWidget*>(QStringLiteral("replayTime"));
  auto* position = window->findChild<QLabel*>(QStringLiteral("replayPosition"));
  std::optional<QRect> sliderAt, fieldAt;
  for (long c : {0L, 1L, 9L, 55L, 100L, 301L, 0L}) {
    bar->seekCycle(c);
    QCoreApplication::processEvents();
    if (!sliderAt) sliderAt = slider->geometry(), fieldAt = timeField->geometry();
    EXPECT_EQ(slider->geometry(), *sliderAt) << "cycle " << c;
    EXPECT_EQ(timeField->geometry(), *fieldAt) << "cycle " << c;
    EXPECT_LE(position->fontMetrics().horizontalAdvance(position->text()), position->width()) << "cycle " << c;
  }
}

}  // namespace
}  // namespace navsim
