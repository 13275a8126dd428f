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

// navsim's panel (every mark its runs paint) and the height of what lies under
// it: its status line and, under that, its time bar.
inline constexpr QSize kNavsimPanel{1370, 850};
inline constexpr int kStatusLineHeight = 39;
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

// navmap's picture at 100 % capped by the screen, and where such a window
// would go: right of navsim's window if it fits there, else below it, else in
// the bottom right corner of the available area. navmap itself opens by
// navmapPlacement below, which can scale its picture down instead.
QSize navmapClientSize(QRect available, int scrollBar);
QPoint navmapPosition(QRect available, int scrollBar);

// How navmap's window opens: where its frame's top left goes, its client
// size, and whether its picture starts scaled to the window ("ajuster")
// rather than at 100 %.
struct MapPlacement {
  QPoint at;
  QSize client;
  bool fit = false;
  bool operator==(const MapPlacement&) const = default;
};

// The largest size of navmap's picture within `room`, aspect kept, such that
// scaling the picture to fit that size gives that size again (so a window
// made for it shows the picture without a margin). Empty for an empty room.
QSize navmapPictureWithin(QSize room);

// The smallest picture navmap opens with, a third of the full size: smaller,
// the map is hard to read, and the window rather covers part of navsim's.
QSize navmapMinimumPicture();

// Where navmap opens beside navsim's window (at the top left of `available`,
// as navsimFootprint gives it), covering as little of it as it can.
// `chrome` is the client height navmap's window takes besides its picture
// (its controls and its status line). In order:
//  - at 100 %, right of navsim's window if the whole window fits there, else
//    below it;
//  - scaled to fit the larger of those two free areas, placed as above, if
//    the picture there is at least navmapMinimumPicture();
//  - else at navmapMinimumPicture(), in the corner of the screen where it
//    covers the least of navsim's window; on a tie the top right first, then
//    the bottom right, bottom left and top left (navsim's status line and
//    engine bars are at the bottom, its buttons and marks at the top left).
MapPlacement navmapPlacement(QRect available, int scrollBar, int chrome);

// The frame of a further window (navsim's flight view, its plan editor) on
// `screen` (the available area) beside the main window's frame `main`: on
// the side of the main window (right, left, below, above) where it covers
// the least of it, as large as `wanted` within the free band there and
// never smaller than `least` (then moved back onto the screen, over the main
// window's edge); on a tie the larger, then right, left, below, above.
QRect placeBeside(QRect screen, QRect main, QSize wanted, QSize least);

}  // namespace nav

class QWidget;

namespace nav {

// Places the top-level `window`, not yet shown, beside `main` on its screen.
// For its first opening: once shown, it stays where the user moves it.
void openBeside(const QWidget& main, QWidget& window);

}  // namespace nav
