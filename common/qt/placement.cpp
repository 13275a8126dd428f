#include "common/qt/placement.h"

#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace nav {

QSize fitClient(QSize content, int below, QRect available, int scrollBar) {
  const QSize room = (available.size() - kFrameAllowance).expandedTo(QSize(200, 150));
  // A scroll bar in one direction may call for one in the other: settle both.
  bool vbar = false;
  bool hbar = false;
  for (int i = 0; i < 2; ++i) {
    vbar = content.height() + below + (hbar ? scrollBar : 0) > room.height();
    hbar = content.width() + (vbar ? scrollBar : 0) > room.width();
  }
  return {std::min(content.width() + (vbar ? scrollBar : 0), room.width()),
          std::min(content.height() + below + (hbar ? scrollBar : 0), room.height())};
}

QSize navsimClientSize(QRect available, int scrollBar) {
  return fitClient(kNavsimPanel, kStatusLineHeight, available, scrollBar);
}

QRect navsimFootprint(QRect available, int scrollBar) {
  return {available.topLeft(), navsimClientSize(available, scrollBar) + kFrameAllowance};
}

QSize navmapClientSize(QRect available, int scrollBar) {
  return fitClient(kNavmapDrawing, 0, available, scrollBar);
}

QPoint navmapPosition(QRect available, int scrollBar) {
  const QRect navsim = navsimFootprint(available, scrollBar);
  const QSize frame = navmapClientSize(available, scrollBar) + kFrameAllowance;
  if (available.right() - navsim.right() >= frame.width()) return {navsim.right() + 1, available.top()};
  if (available.bottom() - navsim.bottom() >= frame.height()) return {available.left(), navsim.bottom() + 1};
  return {std::max(available.left(), available.right() + 1 - frame.width()),
          std::max(available.top(), available.bottom() + 1 - frame.height())};
}

QSize navmapPictureWithin(QSize room) {
  if (room.isEmpty()) return {};
  // Scaling rounds down one side; a second pass settles on a size that maps
  // onto itself.
  const QSize once = kNavmapDrawing.scaled(room, Qt::KeepAspectRatio);
  return once.isEmpty() ? QSize() : kNavmapDrawing.scaled(once, Qt::KeepAspectRatio);
}

QSize navmapMinimumPicture() { return navmapPictureWithin(kNavmapDrawing / 3); }

MapPlacement navmapPlacement(QRect available, int scrollBar, int chrome) {
  const QRect navsim = navsimFootprint(available, scrollBar);
  const QSize extra = kFrameAllowance + QSize(0, chrome);  // a frame round the picture
  // The free areas beside and below navsim's window (possibly empty).
  const QRect right(QPoint(navsim.right() + 1, available.top()), available.bottomRight());
  const QRect below(QPoint(available.left(), navsim.bottom() + 1), available.bottomRight());

  for (const QRect& free : {right, below}) {
    if (free.width() >= kNavmapDrawing.width() + extra.width() && free.height() >= kNavmapDrawing.height() + extra.height())
      return {free.topLeft(), kNavmapDrawing + QSize(0, chrome), false};
  }

  QSize best;
  QPoint bestAt;
  for (const QRect& free : {right, below}) {
    const QSize picture = free.isValid() ? navmapPictureWithin(free.size() - extra) : QSize();
    if (picture.width() > best.width()) {
      best = picture;
      bestAt = free.topLeft();
    }
  }
  const QSize minimum = navmapMinimumPicture();
  if (best.width() >= minimum.width()) return {bestAt, best + QSize(0, chrome), true};

  const QSize frame = minimum + extra;
  const int leftX = available.left();
  const int rightX = std::max(available.left(), available.right() + 1 - frame.width());
  const int topY = available.top();
  const int bottomY = std::max(available.top(), available.bottom() + 1 - frame.height());
  const QPoint corners[] = {{rightX, topY}, {rightX, bottomY}, {leftX, bottomY}, {leftX, topY}};
  const auto covered = [&](QPoint at) {
    const QRect over = QRect(at, frame).intersected(navsim);
    return static_cast<long long>(over.width()) * over.height();
  };
  QPoint at = corners[0];
  for (const QPoint& c : corners)
    if (covered(c) < covered(at)) at = c;
  return {at, minimum + QSize(0, chrome), true};
}

QRect placeBeside(QRect screen, QRect main, QSize wanted, QSize least) {
  // One candidate a side of the main window (right, left, below, above): as
  // large as `wanted` within the free band on that side and at least `least`,
  // against the main window, moved back onto the screen where it is too
  // large for the band. The one over the least of the main window wins, then
  // the largest, then the first in that order.
  const QSize most = wanted.boundedTo(screen.size());
  const QSize floor = least.boundedTo(screen.size());
  const auto clampSize = [&](int free, int want, int low) { return std::max(std::min(want, free), low); };
  const int freeRight = screen.right() - main.right(), freeLeft = main.left() - screen.left();
  const int freeBelow = screen.bottom() - main.bottom(), freeAbove = main.top() - screen.top();
  QRect candidates[4];
  {
    const int w = clampSize(freeRight, most.width(), floor.width()), h = most.height();
    candidates[0] = QRect(std::min(main.right() + 1, screen.right() + 1 - w), screen.top(), w, h);
  }
  {
    const int w = clampSize(freeLeft, most.width(), floor.width()), h = most.height();
    candidates[1] = QRect(std::max(main.left() - w, screen.left()), screen.top(), w, h);
  }
  {
    const int w = most.width(), h = clampSize(freeBelow, most.height(), floor.height());
    candidates[2] = QRect(screen.left(), std::min(main.bottom() + 1, screen.bottom() + 1 - h), w, h);
  }
  {
    const int w = most.width(), h = clampSize(freeAbove, most.height(), floor.height());
    candidates[3] = QRect(screen.left(), std::max(main.top() - h, screen.top()), w, h);
  }
  const auto area = [](const QRect& r) { return r.isEmpty() ? 0L : static_cast<long>(r.width()) * r.height(); };
  const QRect* best = &candidates[0];
  for (const QRect& c : candidates) {
    const long cover = area(c.intersected(main)), bestCover = area(best->intersected(main));
    if (cover < bestCover || (cover == bestCover && area(c) > area(*best))) best = &c;
  }
  return *best;
}

void openBeside(const QWidget& main, QWidget& window) {
  const QScreen* screen = main.screen();
  if (!screen) return;
  // The frame around the client area, as the main window has it (none
  // before the window manager has framed it).
  const QRect frame = main.frameGeometry(), client = main.geometry();
  const QMargins margins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                         frame.bottom() - client.bottom());
  const QSize grow(margins.left() + margins.right(), margins.top() + margins.bottom());
  const QSize wanted = window.size().expandedTo(window.sizeHint()) + grow;
  const QSize least = window.minimumSizeHint().expandedTo(window.minimumSize()) + grow;
  const QRect place = placeBeside(screen->availableGeometry(), frame, wanted, least);
  window.resize(place.size() - grow);
  window.move(place.topLeft());
}

}  // namespace nav
