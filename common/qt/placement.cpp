#include "common/qt/placement.h"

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

}  // namespace nav
