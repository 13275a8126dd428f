#pragma once
// Where the two windows open and how large: each shows all it draws when the
// screen has room, is capped by the screen's available area otherwise (its
// drawing then scrolls), and navmap keeps off navsim's panel where it can.
// Pure functions of the available area, so that tests can give any screen.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace nav {

// Room kept around a client area for a window manager's frame and title bar.
inline constexpr QSize kFrameAllowance{12, 40};

// navsim's panel (every mark its runs paint) and the height of its status line.
inline constexpr QSize kNavsimPanel{1370, 850};
inline constexpr int kStatusLineHeight = 22;
// navmap's drawing: the world map and the route and track drawn over it.
inline constexpr QSize kNavmapDrawing{1440, 604};

// The client size that shows `content` (plus `below`, a fixed strip such as a
// status line) within `available` less the frame allowance. A dimension that
// is capped gets a scroll bar, which takes `scrollBar` pixels from the other
// dimension; that one grows to keep its content in full when there is room.
QSize fitClient(QSize content, int below, QRect available, int scrollBar);

// navsim's client size and the rectangle its window takes, frame included,
// at the top left of the available area.
QSize navsimClientSize(QRect available, int scrollBar);
QRect navsimFootprint(QRect available, int scrollBar);

// navmap's client size, and where its frame's top left goes: right of
// navsim's window if it fits there, else below it, else in the bottom right
// corner of the available area, away from the marks at the top of navsim's
// panel.
QSize navmapClientSize(QRect available, int scrollBar);
QPoint navmapPosition(QRect available, int scrollBar);

}  // namespace nav
