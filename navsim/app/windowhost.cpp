// The window's host of the runs: the pacing to the chosen speed in the
// window's event loop, the cursor over the panel, the snapshots at session
// times (--at), and what a run tells the window.

#include "navsim/app/mainwindow.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>

#include "common/fpfault.h"
#include "common/qt/qtsupport.h"
#include "navsim/core/clocks.h"

namespace navsim {

uint32_t WindowHost::tick() { return clock_.tick(); }

void WindowHost::processEvents() {
  nav::FpFlagsGuard keepFlags;
  QCoreApplication::processEvents();
  lastEvents_ = RealTick::now();
}

// Until shortly before the due tick the window's own event loop waits,
// handling events as they come and waking for nothing else; the last
// millisecond is an absolute sleep to the instant the tick turns. The wait is
// that of the real tick, `ms` divided by the speed.
void WindowHost::idle(uint32_t ms) {
  if (window_.stopRequested() || window_.closeRequested() || window_.interruptRequested()) {
    clock_.skip(ms);
    processEvents();
    return;
  }
  if (clock_.paused()) {
    nav::FpFlagsGuard keepFlags;
    QEventLoop wait;
    QTimer::singleShot(kPauseWaitMs, &wait, &QEventLoop::quit);
    wait.exec();
    lastEvents_ = RealTick::now();
    return;
  }
  const uint32_t realMs = clock_.realMs(ms);
  if (realMs == 0) {
    clock_.idle(ms);
    if (static_cast<uint32_t>(RealTick::now() - lastEvents_) > kEventGapMs) processEvents();
    return;
  }
  const uint32_t scaledDue = clock_.tick() + ms;
  const uint32_t due = RealTick::now() + realMs;
  processEvents();
  for (;;) {
    const int32_t left = static_cast<int32_t>(due - RealTick::now());
    if (left <= 0) break;
    if (left <= kLastSleepMs) {
      RealTick::sleepUntilTick(due);
      break;
    }
    nav::FpFlagsGuard keepFlags;
    QEventLoop wait;
    QTimer::singleShot(left - kLastSleepMs, Qt::PreciseTimer, &wait, &QEventLoop::quit);
    wait.exec();
    lastEvents_ = RealTick::now();
  }
  clock_.endWait(scaledDue);
}

nav::TPoint WindowHost::cursor(double) {
  nav::FpFlagsGuard keepFlags;
  const QPoint global = QCursor::pos();
  // The widget under the pointer is found through the top-level window under
  // it, so another program's window on top of ours leaves no widget of ours.
  const QWidget* under = QApplication::widgetAt(global);
  const QWidget* view = window_.canvasView();
  const QPoint p = view->mapFromGlobal(global);
  if (!under || (under != view && !view->isAncestorOf(under))) {
    outside_ = nav::TPoint{p.x(), p.y()};
    return kNowhere;
  }
  outside_.reset();
  return {p.x(), p.y()};
}

nav::Canvas& WindowHost::canvas() { return window_.canvas(); }

void WindowHost::consoleLine(std::string_view line) {
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
}

// With no limit on the speed the window shows the run only as often as it
// handles its events: the cycles come far faster than anyone reads them.
void WindowHost::cycleEnd() {
  std::fflush(stdout);
  const bool eventsDue = static_cast<uint32_t>(RealTick::now() - lastEvents_) > kEventGapMs;
  if (eventsDue || clock_.scale() != ScaledTick::kNoLimit) {
    nav::FpFlagsGuard keepFlags;
    window_.showModel();
    window_.showRunProgress();
    ++runCycles_;
    const double now = sessionBase_ + window_.form().t;
    for (auto it = snapshots_.begin(); it != snapshots_.end();) {
      if (now <= it->first + 1e-9 && now + 0.2 > it->first + 1e-9) {
        if (!nav::savePng(window_.canvas().image(), it->second))
          std::fprintf(stderr, "navsim: cannot write the snapshot '%s'\n", it->second.c_str());
        it = snapshots_.erase(it);
      } else {
        ++it;
      }
    }
  }
  if (eventsDue) processEvents();
}

bool WindowHost::closeRequested() { return window_.closeRequested(); }

bool WindowHost::stopRequested() { return window_.stopRequested(); }

bool WindowHost::interruptRequested() { return window_.interruptRequested(); }

void WindowHost::runEnded(RunEnd why, double t, std::string_view message) {
  nav::FpFlagsGuard keepFlags;
  if (runCycles_ > 0) sessionBase_ += t;
  runCycles_ = 0;
  window_.showRunEnd(why, t, message);
}

void WindowHost::status(std::string_view text) {
  nav::FpFlagsGuard keepFlags;
  window_.setNote(text);
}
}  // namespace navsim
