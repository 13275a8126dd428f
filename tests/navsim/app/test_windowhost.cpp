// The main window's host of the runs: its wait on the real tick, which keeps
// the runs' floating-point flags, and the cursor in canvas pixels.

#include <QCursor>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <gtest/gtest.h>

#include <cfenv>
#include <cstdint>

#include "common/fpfault.h"
#include "navsim/app/mainwindow.h"
#include "windowfixture.h"

namespace navsim {
namespace {

using testing::NavsimWindow;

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

}  // namespace
}  // namespace navsim
