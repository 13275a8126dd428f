// The navsim window: layout, tab order, binding to TForm1, clicks and errors.

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QTest>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QAction>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

#include <algorithm>
#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "common/qt/placement.h"
#include "common/qt/qtsupport.h"
#include "navsim/app/mainwindow.h"
#include "navsim/app/replaybar.h"
#include "navsim/core/batch.h"
#include "navsim/core/clocks.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"
#include "../toolcheck.h"
#include "linearreplay.h"
#include "qtfixture.h"

namespace navsim {
namespace {

using testing::ensureApplication;

enum class Kind { Button, Edit, Memo, Label };
struct Control {
  const char* name;
  Kind kind;
  QRect geometry;
  const char* text;
};

// The window's design, in tab order for the controls that take the focus.
const Control kDesign[] = {
    {"Button1", Kind::Button, {89, 90, 137, 65}, "start"},
    {"Button2", Kind::Button, {232, 129, 194, 65}, "vieille regulation : definitely out of use"},
    {"Button3", Kind::Button, {432, 90, 121, 65}, "copie manuelle"},
    {"Button4", Kind::Button, {432, 161, 145, 33}, "plan de vol en txt"},
    {"Memo1", Kind::Memo, {96, 200, 242, 33}, "Memo1"},
    {"Memo2", Kind::Memo, {96, 256, 242, 33}, "Memo2"},
    {"Memo3", Kind::Memo, {96, 312, 242, 33}, "Memo3"},
    {"Edit1", Kind::Edit, {344, 200, 65, 21}, "Edit1"},
    {"Edit2", Kind::Edit, {344, 253, 65, 21}, "Edit2"},
    {"Edit3", Kind::Edit, {344, 312, 65, 21}, "Edit3"},
    {"Memo4", Kind::Memo, {96, 351, 242, 33}, "Memo4"},
    {"Memo5", Kind::Memo, {440, 376, 201, 33}, "Memo5"},
    {"Memo6", Kind::Memo, {96, 432, 242, 33}, "Memo6"},
    {"Memo7", Kind::Memo, {440, 432, 201, 33}, "Memo7"},
    {"Memo8", Kind::Memo, {96, 8, 137, 41}, "Memo8"},
    {"Memo9", Kind::Memo, {440, 312, 209, 41}, "Memo9"},
    {"Memo10", Kind::Memo, {440, 256, 209, 33}, "Memo10"},
    {"Memo11", Kind::Memo, {440, 200, 209, 33}, "Memo11"},
    {"Edit4", Kind::Edit, {344, 376, 65, 21}, "Edit4"},
    {"Edit5", Kind::Edit, {664, 376, 49, 21}, "Edit5"},
    {"Edit6", Kind::Edit, {344, 432, 65, 21}, "Edit6"},
    {"Edit7", Kind::Edit, {280, 8, 169, 21}, "Edit7"},
    {"Button5", Kind::Button, {96, 161, 97, 33}, "conversion"},
    {"Edit8", Kind::Edit, {280, 48, 169, 21}, "Edit8"},
    {"Memo12", Kind::Memo, {464, 8, 137, 41}, "Memo12"},
    {"Memo13", Kind::Memo, {464, 48, 137, 41}, "Memo13"},
    {"Memo14", Kind::Memo, {649, 13, 208, 44}, "Memo14"},
    {"Memo15", Kind::Memo, {649, 48, 208, 40}, "Memo15"},
    {"Memo16", Kind::Memo, {649, 90, 208, 45}, "Memo16"},
    {"Memo17", Kind::Memo, {96, 392, 242, 34}, "Memo17"},
    {"Label1", Kind::Label, {8, 200, 55, 13}, "altitude (m)"},
    {"Label2", Kind::Label, {8, 256, 81, 13}, "latitude Nord (m)"},
    {"Label3", Kind::Label, {8, 312, 81, 13}, "londitude Est (m)"},
    {"Label4", Kind::Label, {0, 376, 88, 13}, "vitesse abs (km/h)"},
    {"Label5", Kind::Label, {0, 432, 91, 13}, "vitesse vert (km/h)"},
    {"Label6", Kind::Label, {664, 408, 62, 13}, "lacet (degre)"},
    {"Label7", Kind::Label, {136, 55, 30, 13}, "masse"},
    {"comburant", Kind::Label, {407, 29, 51, 13}, "comburant"},
    {"carburant", Kind::Label, {411, 75, 47, 13}, "carburant"},
};

class NavsimWindow : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ensureApplication();
    // The conditions of "start" are kept in a folder of this test program, not the user's.
    static const std::filesystem::path config =
        std::filesystem::temp_directory_path() / ("navsim-window-config-" + std::to_string(::getpid()));
    std::filesystem::remove_all(config);
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
  }

  void SetUp() override {
    previousHook_ = nav::setErrorBoxHook([this](QWidget*, const std::string& m) { errors.push_back(m); });
    window = std::make_unique<MainWindow>(form);
    window->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    window.reset();
    nav::setErrorBoxHook(previousHook_);
  }

  template <typename W>
  W* control(const char* name) {
    W* w = window->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  TForm1 form;
  std::unique_ptr<MainWindow> window;
  std::vector<std::string> errors;

 private:
  nav::ErrorBoxHook previousHook_;
};

// Runs a test in a fresh temporary folder and goes back afterwards.
class InTempDir {
 public:
  InTempDir() : old_(std::filesystem::current_path()) {
    dir_ = std::filesystem::temp_directory_path() / ("navsim-window-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  ~InTempDir() {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

 private:
  std::filesystem::path old_, dir_;
};

TEST_F(NavsimWindow, CaptionPlaceAndClientArea) {
  EXPECT_EQ(window->windowTitle(), QStringLiteral("pilotage annexe KLYM1"));
  const QRect available = window->screen()->availableGeometry();
  EXPECT_EQ(window->frameGeometry().topLeft(), available.topLeft());
  // As much of the panel as the screen has room for, with the status line under it.
  const int scrollBar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  EXPECT_EQ(window->size(), nav::fitClient(QSize(1370, 850), window->statusBar()->sizeHint().height(), available,
                                           scrollBar));
  EXPECT_EQ(window->statusLine()->text(), QStringLiteral("prêt"));
  EXPECT_GE(window->statusLine()->mapTo(window.get(), QPoint(0, 0)).y(), window->panelArea()->geometry().bottom());
  // The canvas spans the panel, carries the controls, and scrolls within the client area.
  EXPECT_EQ(window->canvasView()->geometry(), QRect(0, 0, 1370, 850));
  EXPECT_EQ(window->panelArea()->widget(), window->canvasView());
  EXPECT_EQ(window->canvas().image().width, 1440);
  EXPECT_EQ(window->canvas().image().height, 900);
  EXPECT_EQ(window->canvas().pixel(1439, 899), nav::toArgb(nav::clBtnFace));
}

TEST_F(NavsimWindow, EveryControlAtItsPlaceWithItsText) {
  for (const Control& c : kDesign) {
    SCOPED_TRACE(c.name);
    QWidget* w = control<QWidget>(c.name);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget(), window->canvasView());
    const QString text = QString::fromUtf8(c.text);
    switch (c.kind) {
      case Kind::Button:
        ASSERT_NE(qobject_cast<QPushButton*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QPushButton*>(w)->text(), text);
        break;
      case Kind::Edit:
        ASSERT_NE(qobject_cast<QLineEdit*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QLineEdit*>(w)->text(), text);
        break;
      case Kind::Memo:
        ASSERT_NE(qobject_cast<QPlainTextEdit*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(w)->toPlainText(), text);
        break;
      case Kind::Label:
        ASSERT_NE(qobject_cast<QLabel*>(w), nullptr);
        EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), text);
        EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);
        break;
    }
    if (c.kind == Kind::Label) {
      // A label is as large as its text needs, never smaller than designed.
      EXPECT_EQ(w->pos(), c.geometry.topLeft());
      EXPECT_GE(w->width(), c.geometry.width());
      EXPECT_GE(w->height(), c.geometry.height());
    } else {
      EXPECT_EQ(w->geometry(), c.geometry);
    }
  }
}

TEST_F(NavsimWindow, TabOrderFollowsTheDesign) {
  std::vector<QString> expected;
  for (const Control& c : kDesign)
    if (c.kind != Kind::Label) expected.push_back(QString::fromLatin1(c.name));
  std::vector<QString> chain;
  QWidget* first = control<QWidget>("Button1");
  QWidget* w = first;
  do {
    if ((w->focusPolicy() & Qt::TabFocus) && w->parentWidget() == window->canvasView())
      chain.push_back(w->objectName());
    w = w->nextInFocusChain();
  } while (w && w != first);
  EXPECT_EQ(chain, expected);
}

TEST_F(NavsimWindow, TypingIntoAnEditBoxUpdatesTheModel) {
  QLineEdit* edit = control<QLineEdit>("Edit1");
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->selectAll();
  for (QChar ch : QStringLiteral("12,5")) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
    QCoreApplication::sendEvent(edit, &press);
  }
  EXPECT_EQ(form.edit[0], "12,5");
  EXPECT_EQ(form.edit[1], "Edit2");
  control<QLineEdit>("Edit8")->setText(QStringLiteral("2000"));
  EXPECT_EQ(form.edit[7], "2000");
}

TEST_F(NavsimWindow, PlanButtonLoadsThePlanOfTheWorkingFolder) {
  InTempDir dir;
  std::ofstream("cheminspatial.txt") << "1 2 3 4 5 6 7 8 9 10\r\n11 12 13 14 15 16 17 18 19 20\r\n";
  control<QPushButton>("Button4")->click();
  EXPECT_EQ(form.voyage[1][1], 1);
  EXPECT_EQ(form.voyage[1][8], 8);
  EXPECT_EQ(form.voyage[2][1], 11);
  EXPECT_EQ(form.voyage[2][8], 18);
  EXPECT_TRUE(errors.empty());
}

TEST_F(NavsimWindow, ClickErrorShowsTheErrorBoxAndTheWindowGoesOn) {
  window->click([&] {
    form.memoN(2).set("avant");
    throw nav::ClickError(nav::kDivisionByZero);
  }, RunKind::Start);
  ASSERT_EQ(errors, std::vector<std::string>{nav::kDivisionByZero});
  // What the handler did before the error stays and shows; the controls are back.
  EXPECT_EQ(control<QPlainTextEdit>("Memo2")->toPlainText(), QStringLiteral("avant"));
  EXPECT_TRUE(control<QPushButton>("Button1")->isEnabled());
  EXPECT_TRUE(window->isVisible());

  // The start run with the design-time texts: the conversion error of Edit2, read first.
  errors.clear();
  control<QPushButton>("Button1")->click();
  EXPECT_EQ(errors, std::vector<std::string>{"'Edit2' n'est pas une valeur en virgule flottante correcte"});
  EXPECT_TRUE(control<QLineEdit>("Edit1")->isEnabled());
}

TEST_F(NavsimWindow, RunDisablesInputShowsItsWorkAndDefersAClose) {
  bool disabledDuring = true;
  bool sawClose = false;
  window->click([&] {
    for (const Control& c : kDesign)
      if (c.kind == Kind::Button || c.kind == Kind::Edit)
        disabledDuring = disabledDuring && !control<QWidget>(c.name)->isEnabled();
    // The run paints and writes a readout, then the user closes the window.
    nav::Canvas& canvas = window->host().canvas();
    canvas.setBrushColor(nav::clGreen);
    canvas.rectangle(250, 100, 290, 120);
    form.memoN(11).set("3");
    window->close();
    sawClose = window->host().closeRequested();
    EXPECT_TRUE(window->isVisible()) << "the window stays until the run has ended";
  }, RunKind::Start);
  EXPECT_TRUE(disabledDuring);
  EXPECT_TRUE(sawClose);
  EXPECT_EQ(control<QPlainTextEdit>("Memo11")->toPlainText(), QStringLiteral("3"));
  EXPECT_FALSE(window->isVisible()) << "closed once the run has ended";

  // The canvas view shows what was painted.
  const QImage shown = window->canvasView()->grab().toImage();
  EXPECT_EQ(shown.pixel(270, 110), nav::toArgb(nav::clGreen));
  EXPECT_EQ(shown.pixel(600, 520), nav::toArgb(nav::clBtnFace));
}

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

TEST_F(NavsimWindow, HostWaitsOnTheRealTickAndKeepsTheRunsFlags) {
  WindowHost& host = window->host();
  nav::fpClear();
  std::feraiseexcept(FE_DIVBYZERO);
  const uint32_t before = host.tick();
  host.idle(25);
  EXPECT_GE(static_cast<int32_t>(host.tick() - before), 25);
  host.cycleEnd();
  host.cursor(0.2);
  EXPECT_EQ(std::fetestexcept(nav::kFaultFlags), FE_DIVBYZERO);
  nav::fpClear();
  host.idle(1);
  host.cursor(0.4);
  EXPECT_EQ(std::fetestexcept(nav::kFaultFlags), 0);
}

TEST_F(NavsimWindow, CursorIsReadInCanvasPixels) {
  const QPoint target = window->canvasView()->mapToGlobal(QPoint(260, 110));
  QCursor::setPos(target);
  if (QCursor::pos() != target) GTEST_SKIP() << "skipped: this platform does not move the cursor";
  EXPECT_EQ(window->host().cursor(0.2), (nav::TPoint{260, 110}));
  // Over a button of the window: still the canvas pixel under it.
  QCursor::setPos(window->canvasView()->mapToGlobal(QPoint(515, 115)));
  EXPECT_EQ(window->host().cursor(0.2), (nav::TPoint{515, 115}));
}

// With the panel scrolled, a zone is still found by its canvas pixels; off
// the panel (status line, outside the window) the cursor is in no zone.
TEST_F(NavsimWindow, CursorOffThePanelIsNowhereAndScrollingKeepsCanvasPixels) {
  QScrollArea* area = window->panelArea();
  window->resize(600, 400);
  QCoreApplication::processEvents();
  ASSERT_EQ(area->viewport()->size(), QSize(600 - area->verticalScrollBar()->width(), 400 - window->statusBar()->height() - area->horizontalScrollBar()->height()));
  area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum());
  area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
  QCoreApplication::processEvents();
  const QPoint square(825, 825);  // the fine step of the sixth bar, near the bottom right of the panel
  ASSERT_TRUE(area->viewport()->rect().contains(window->canvasView()->mapTo(area->viewport(), square)))
      << area->horizontalScrollBar()->value() << " " << area->verticalScrollBar()->value() << " "
      << window->canvasView()->pos().x() << "," << window->canvasView()->pos().y() << " " << area->viewport()->width()
      << "x" << area->viewport()->height();
  ASSERT_TRUE(area->viewport()->rect().contains(window->canvasView()->mapTo(area->viewport(), square)));
  QCursor::setPos(window->canvasView()->mapToGlobal(square));
  if (QCursor::pos() != window->canvasView()->mapToGlobal(square))
    GTEST_SKIP() << "skipped: this platform does not move the cursor";
  EXPECT_EQ(window->host().cursor(0.2), (nav::TPoint{825, 825}));

  QCursor::setPos(window->statusLine()->mapToGlobal(QPoint(5, 5)));
  EXPECT_EQ(window->host().cursor(0.2), WindowHost::kNowhere);
  QCursor::setPos(window->mapToGlobal(QPoint(-50, -50)));
  EXPECT_EQ(window->host().cursor(0.2), WindowHost::kNowhere);
}

TEST(WindowPlacement, SizesAndPlacesForTheScreen) {
  const int sb = 15;
  const QSize frame = nav::kFrameAllowance;
  struct Case {
    const char* name;
    QRect available;
    QSize navsim, navmap;
    QPoint navmapAt;
  } cases[] = {
      // Room for the whole panel, not for the map beside or under it: the map
      // goes to the bottom right corner, away from the marks at the top.
      {"FullHd", {0, 0, 1920, 1040}, {1370, 889}, {1440, 604}, {1920 - 1440 - frame.width(), 1040 - 604 - frame.height()}},
      {"Wide", {0, 0, 3000, 1200}, {1370, 889}, {1440, 604}, {1370 + frame.width(), 0}},
      {"Tall", {0, 0, 1500, 1700}, {1370, 889}, {1440, 604}, {0, 889 + frame.height()}},
      // Too small in height: a vertical scroll bar, and the width grows by it.
      {"Laptop", {0, 0, 1600, 768}, {1385, 768 - frame.height()}, {1440, 604}, {1600 - 1440 - frame.width(), 768 - 604 - frame.height()}},
      // Too small both ways: both scroll bars, capped by the screen.
      {"Small", {0, 0, 1024, 600}, {1024 - frame.width(), 600 - frame.height()}, {1024 - frame.width(), 600 - frame.height()}, {0, 0}},
      // A screen that does not start at the origin.
      {"Offset", {100, 50, 3000, 1200}, {1370, 889}, {1440, 604}, {100 + 1370 + frame.width(), 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nav::fitClient(nav::kNavsimPanel, 39, c.available, sb), c.navsim);
    EXPECT_EQ(nav::navsimClientSize(c.available, sb), c.navsim);
    EXPECT_EQ(nav::navmapClientSize(c.available, sb), c.navmap);
    EXPECT_EQ(nav::navmapPosition(c.available, sb), c.navmapAt);
    // navmap stays within the screen and, where there is room, off navsim's window.
    const QRect map(nav::navmapPosition(c.available, sb), c.navmap + frame);
    EXPECT_TRUE(c.available.contains(map)) << map.x() << "," << map.y();
    if (c.available.width() >= 1370 + 1440 + 2 * frame.width()) {
      EXPECT_FALSE(map.intersects(nav::navsimFootprint(c.available, sb)));
    }
  }
}

// The captions are laid out for Tahoma's widths. With Tahoma, or Wine's
// Tahoma-compatible font where Tahoma is not installed, every caption is
// whole: a button's inside its frame; a label's within the label, which takes
// its text's width, and clear of every other control and of the panel's edge
// (a label lies under the controls, which would hide the end of a longer
// caption, as "vitesse abs (km/h)" ran under Memo4 in a wider font).
TEST_F(NavsimWindow, EveryCaptionFitsItsControlInTheWindowFont) {
  const QString tahoma = nav::tahomaFamily();
  if (tahoma.isEmpty())
    NAV_SKIP_WITHOUT_TOOL("neither Tahoma nor " << nav::kWineTahoma << " (Debian's fonts-wine) is installed");
  const QRect panel = window->canvasView()->rect();
  for (const Control& c : kDesign) {
    if (c.kind != Kind::Label && c.kind != Kind::Button) continue;
    SCOPED_TRACE(c.name);
    const QWidget* w = control<QWidget>(c.name);
    EXPECT_EQ(w->font().family(), tahoma);
    const QFontMetrics metrics(w->font());
    const QSize text(metrics.horizontalAdvance(QString::fromUtf8(c.text)), metrics.height());
    if (c.kind == Kind::Button) {
      const int frame = 2 * w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
      EXPECT_LE(text.width(), c.geometry.width() - frame) << c.text;
      EXPECT_LE(text.height(), c.geometry.height() - frame) << c.text;
      continue;
    }
    const QRect shown(c.geometry.topLeft(), text);
    EXPECT_EQ(w->geometry().topLeft(), c.geometry.topLeft());
    EXPECT_TRUE(w->geometry().contains(shown)) << c.text;
    EXPECT_TRUE(panel.contains(shown)) << c.text;
    // Nor does a glyph's ink reach past the panel's left edge (the labels at x = 0).
    const QRect ink = metrics.boundingRect(QString::fromUtf8(c.text));
    EXPECT_GE(c.geometry.left() + ink.left(), panel.left()) << c.text;
    EXPECT_LE(text.height(), c.geometry.height()) << c.text;
    for (const Control& other : kDesign) {
      if (other.kind != Kind::Label) {
        EXPECT_FALSE(shown.intersects(other.geometry)) << c.text << " under " << other.name;
      }
    }
  }
}

TEST_F(NavsimWindow, EveryZoneAndButtonHasATooltip) {
  // The one zone a button lies over: the airbrake mark, under "copie manuelle".
  const Zone& airbrake = kZones[2];
  ASSERT_STREQ(airbrake.id, "aerofrein");
  QPushButton* b3 = control<QPushButton>("Button3");
  for (const Zone& z : kZones) {
    SCOPED_TRACE(z.id);
    const QPoint centre((z.x1 + z.x2) / 2, (z.y1 + z.y2) / 2);
    EXPECT_EQ(window->toolTipAt(centre), &z == &airbrake ? b3->toolTip() : QString::fromUtf8(z.tip));
  }
  for (const Zone& z : kInertSquares)
    EXPECT_EQ(window->toolTipAt(QPoint(z.x1 + 5, z.y1 + 5)), QString::fromUtf8(kInertSquareTip));
  for (const char* name : {"Button1", "Button2", "Button3", "Button4", "Button5"}) {
    QPushButton* b = control<QPushButton>(name);
    EXPECT_FALSE(b->toolTip().isEmpty()) << name;
    EXPECT_EQ(window->toolTipAt(b->geometry().topLeft() + QPoint(3, 3)), b->toolTip()) << name;
  }
  EXPECT_TRUE(window->toolTipAt(QPoint(20, 20)).isEmpty());

  // Over the mark, Qt shows the button's own tooltip, and it says both what
  // the button does and what the mark under it does.
  const QPoint at = b3->mapFrom(window->canvasView(), QPoint(515, 115));
  QHelpEvent help(QEvent::ToolTip, at, b3->mapToGlobal(at));
  QCoreApplication::sendEvent(b3, &help);
  EXPECT_EQ(QToolTip::text(), b3->toolTip());
  QToolTip::hideText();
  const QString tip = b3->toolTip();
  EXPECT_TRUE(tip.contains(QStringLiteral("commande manuelle"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("aérofrein"))) << tip.toStdString();
  EXPECT_TRUE(tip.contains(QStringLiteral("« start »"))) << tip.toStdString();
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
      {RunEnd::StopZone, "", "copie manuelle : vol arrêté par la zone d'arrêt (t = 15,2 s, altitude 0 m (au sol))"},
      {RunEnd::WindowClosed, "", "copie manuelle : vol arrêté, fenêtre fermée (t = 15,2 s, altitude 0 m (au sol))"},
      {RunEnd::Interrupted, "",
       "copie manuelle : vol interrompu, programme arrêté par un signal (t = 15,2 s, altitude 0 m (au sol))"},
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
  EXPECT_TRUE(during.endsWith(QStringLiteral(" (au sol) — aucun plan chargé : le véhicule reste au sol")))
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


// The plan commands say what they did on the status line, and nowhere else:
// not on the console, not in a memo.
TEST_F(NavsimWindow, CommandsSayWhatTheyDidOnTheStatusLine) {
  const std::string sample = std::string(NAV_SOURCE_DIR) + "/sample/";
  struct Case {
    const char* name;
    const char* button;
    std::function<void()> prepare;
    const char* status;
  } cases[] = {
      {"PlanMissing", "Button4", [] {}, "cheminspatial.txt introuvable : plan vide"},
      {"HelloWorld", "Button4", [] { std::ofstream("cheminspatial.txt") << "hello world\n"; },
       "cheminspatial.txt : aucune étape lisible : plan vide"},
      {"Table1Missing", "Button5", [] {}, "Table1.txt introuvable : cheminspatial.txt inchangé"},
      {"Converted", "Button5", [&] { std::filesystem::copy_file(sample + "Table1.txt", "Table1.txt"); },
       "cheminspatial.txt écrit depuis Table1.txt : « plan de vol en txt » le charge"},
      {"SamplePlan", "Button4", [&] { std::filesystem::copy_file(sample + "cheminspatial.txt", "cheminspatial.txt"); },
       "plan chargé : 5 étapes (cheminspatial.txt)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InTempDir dir;
    c.prepare();
    ::testing::internal::CaptureStdout();
    control<QPushButton>(c.button)->click();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(window->statusLine()->text(), QString::fromUtf8(c.status));
    for (int n = 1; n <= 17; ++n) EXPECT_EQ(form.memoN(n).text(), "Memo" + std::to_string(n));
  }
  EXPECT_TRUE(errors.empty());
}

// A box that is not a number: the error box as before, then the focus on
// that box with its text selected, and the status line naming it by its label.
TEST_F(NavsimWindow, BadBoxTakesTheFocusAndTheStatusLineNamesIt) {
  form.decimalSeparator = ',';
  struct Case {
    int box;
    const char* text;
    const char* status;
  } cases[] = {
      {1, "", "altitude (m) : nombre attendu, séparateur décimal « , »"},
      {5, "1.5", "lacet (degre) : nombre attendu, séparateur décimal « , »"},
      {6, "vingt", "vitesse vert (km/h) : nombre attendu, séparateur décimal « , »"},
      {8, "60 kg", "carburant : nombre attendu, séparateur décimal « , »"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    for (int n = 1; n <= 8; ++n) window->editBox(n)->setText(n == c.box ? QString::fromUtf8(c.text) : "0");
    window->editBox(7)->setFocus();
    errors.clear();
    control<QPushButton>("Button1")->click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], "'" + std::string(c.text) + "' n'est pas une valeur en virgule flottante correcte");
    EXPECT_EQ(window->focusWidget(), window->editBox(c.box));
    EXPECT_EQ(window->editBox(c.box)->selectedText(), QString::fromUtf8(c.text));
    EXPECT_EQ(window->statusLine()->text(), QString::fromUtf8(c.status));
  }
}

TEST_F(NavsimWindow, EveryBoxAndMemoSaysWhatItHoldsInItsTooltip) {
  form.decimalSeparator = ',';
  MainWindow commaWindow(form);
  for (int n = 1; n <= 8; ++n) {
    const QString tip = commaWindow.editBox(n)->toolTip();
    EXPECT_TRUE(tip.contains(QStringLiteral("« start »"))) << n;
    EXPECT_TRUE(tip.endsWith(QStringLiteral("Séparateur décimal : « , ».")))
        << tip.toStdString();
  }
  EXPECT_TRUE(commaWindow.editBox(1)->toolTip().startsWith(QStringLiteral("Altitude de départ, en m")));
  for (int n = 1; n <= 17; ++n) {
    const QString name = QStringLiteral("Memo%1").arg(n);
    const QString tip = commaWindow.findChild<QPlainTextEdit*>(name)->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Pendant "))) << name.toStdString();
    // The leg number is a whole number: no separator.
    EXPECT_EQ(tip.contains(QStringLiteral("Séparateur décimal : « , »")), n != 11) << name.toStdString();
  }
  for (QToolButton* b : window->findChild<QWidget*>(QStringLiteral("timebar"))->findChildren<QToolButton*>())
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
}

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

// The boxes as they were at the last "start" come back with F2, in a later
// window too; a first window opens with the design-time texts.
TEST_F(NavsimWindow, LastStartConditionsComeBack) {
  std::filesystem::remove(MainWindow::conditionsFile().toStdString());
  QAction* restore = window->findChild<QAction*>(QStringLiteral("dernierDepart"));
  restore->trigger();
  EXPECT_EQ(window->statusLine()->text(), QStringLiteral("aucun départ enregistré : les cases restent telles quelles"));
  EXPECT_EQ(window->editBox(1)->text(), QStringLiteral("Edit1"));

  const char* typed[8] = {"120", "-35", "60", "50", "45", "2", "10 000,5", "pas un nombre"};
  for (int i = 0; i < 8; ++i) window->editBox(i + 1)->setText(QString::fromUtf8(typed[i]));
  control<QPushButton>("Button1")->click();  // ends on the last box, but it was pressed
  ASSERT_EQ(errors.size(), 1u);

  TForm1 later;
  MainWindow next(later);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(next.editBox(i + 1)->text(), QStringLiteral("Edit%1").arg(i + 1));
  next.findChild<QAction*>(QStringLiteral("dernierDepart"))->trigger();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(next.editBox(i + 1)->text(), QString::fromUtf8(typed[i]));
    EXPECT_EQ(later.edit[i], typed[i]);
  }
  EXPECT_EQ(next.statusLine()->text(), QStringLiteral("cases remises comme au dernier départ"));

  // A configuration folder that cannot be made: the start goes on, and the
  // status line says that its boxes were not kept.
  InTempDir dir;
  std::ofstream("un-fichier") << "x";
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString((std::filesystem::current_path() / "un-fichier").string()));
  control<QPushButton>("Button1")->click();
  qputenv("XDG_CONFIG_HOME", config);
  EXPECT_EQ(errors.size(), 2u);
  EXPECT_TRUE(window->statusLine()->text().contains(QStringLiteral(" — départ non enregistré dans ")))
      << window->statusLine()->text().toStdString();
}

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

}  // namespace
}  // namespace navsim
