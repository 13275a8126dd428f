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

}  // namespace nav
