/*
 * Draws one time graph over a QChart and thins its lines. The chart draws its series, and
 * drawForeground adds the live line tails, the shaded span, the mark lines and the cursor. The
 * viewport never updates on its own: setMarks, setCursorTime and setSpan call repaintAll or
 * repaintTimes themselves. A left press in the plot area starts a pending click, which becomes a
 * drag once the pointer moves far enough along x. The release emits either timeChosen or a last
 * spanChosen. ColumnLine keeps at most four points per pixel column of a sample series.
 */
#include "navsim/widgets/timechartview.h"

#include <QApplication>
#include <QChart>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "navsim/widgets/flightcolours.h"

namespace navsim {

namespace {

// The pixel column of session time t on a time axis from 0 to `end` drawn
// over `columns` pixels.
long columnOf(double t, double end, int columns) {
  // Times outside 0..end clamp to the edge columns. With end 100 s over 200 columns, t = 50 s
  // gives column 100, t = 120 s gives 199 and t = -3 s gives 0.
  const double c = std::floor(t / end * columns);
  return c < 0 ? 0 : c >= columns ? columns - 1 : static_cast<long>(c);
}

QPen pen(const QColor& c, double width, Qt::PenStyle style = Qt::SolidLine) {
  QPen p(c, width, style);
  // Cosmetic, so the width stays in pixels whatever transform the painter has.
  p.setCosmetic(true);
  return p;
}

}  // namespace

void ColumnLine::extend(size_t count, const std::function<QPointF(size_t)>& at, double end, int columns) {
  // The open column's points are dropped and rebuilt from its first sample, since new samples may
  // change its lowest, highest or last point.
  points.resize(openAt);
  size_t i = openFirst;
  while (i < count) {
    const size_t first = i;
    const QPointF p0 = at(i);
    const long column = columnOf(p0.x(), end, columns);
    size_t low = i, high = i, last = i;
    QPointF lowP = p0, highP = p0, lastP = p0;
    for (++i; i < count; ++i) {
      const QPointF p = at(i);
      if (columnOf(p.x(), end, columns) != column) break;
      // A non-finite low or high is replaced by the first finite value, because comparisons with
      // NaN are false and would otherwise keep a leading NaN as the extreme.
      if (p.y() < lowP.y() || (!std::isfinite(lowP.y()) && std::isfinite(p.y()))) low = i, lowP = p;
      if (p.y() > highP.y() || (!std::isfinite(highP.y()) && std::isfinite(p.y()))) high = i, highP = p;
      last = i, lastP = p;
    }
    // The column's first, lowest, highest and last samples, in time order.
    openAt = points.size();
    // Each column becomes the open one in turn, so after the loop openAt and openFirst describe
    // the last column.
    openFirst = first;
    points.append(p0);
    // Low and high are ordered by index, not value, to keep time order. For samples 10..13 with
    // the high at 11 and the low at 12, the points are 10, 11, 12, 13. An index equal to one
    // already added is skipped, so a column of one sample adds a single point.
    const size_t a = std::min(low, high), b = std::max(low, high);
    const QPointF aP = a == low ? lowP : highP, bP = a == low ? highP : lowP;
    if (a != first) points.append(aP);
    if (b != a && b != first) points.append(bP);
    if (last != b && last != first) points.append(lastP);
  }
}

// ---- One graph ----

TimeChartView::TimeChartView(QChart* chart, QWidget* parent) : QChartView(chart, parent) {
  setRenderHint(QPainter::Antialiasing);
  setFrameShape(QFrame::NoFrame);
  setMinimumHeight(120);
  // With no automatic updates, the chart's own item changes repaint nothing; only repaintAll and
  // repaintTimes do.
  setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
  setBackgroundBrush(FlightColours::ground);
}

void TimeChartView::setMarks(std::vector<double> runStarts, std::vector<double> legEnds) {
  if (runStarts == runStarts_ && legEnds == legEnds_) return;
  runStarts_ = std::move(runStarts);
  legEnds_ = std::move(legEnds);
  repaintAll();
}

void TimeChartView::setCursorTime(double t) {
  // The old strip is marked for repaint before cursor_ changes, so the old line is erased, and
  // then the new strip, so the new line is drawn.
  if (t == cursor_) return;
  repaintTimes(cursor_, cursor_);
  cursor_ = t;
  repaintTimes(cursor_, cursor_);
}

void TimeChartView::repaintAll() { viewport()->update(); }

void TimeChartView::repaintTimes(double from, double to) {
  nav::FpFlagsGuard keepFlags;
  // The lines' pens (1.5 px, the cursor's 2 px) and their joins reach a few
  // pixels past their points.
  constexpr int kRoom = 4;
  const QRectF area = chart()->plotArea();
  const double a = xOf(from), b = xOf(to);
  // When a time does not map to a finite x, the whole viewport is repainted instead of a rectangle
  // built from that value.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    repaintAll();
    return;
  }
  // Only the plot area's top and bottom are taken from these points; the strip's sides come from a
  // and b.
  const QPoint top = mapFromScene(QPointF(0, area.top()));
  const QPoint bottom = mapFromScene(QPointF(0, area.bottom()));
  // For example, a cursor at x = 120.4 gives a strip from 116 to 125 pixels.
  const int left = static_cast<int>(std::floor(std::min(a, b))) - kRoom;
  const int right = static_cast<int>(std::ceil(std::max(a, b))) + kRoom;
  viewport()->update(QRect(QPoint(left, top.y() - kRoom), QPoint(right, bottom.y() + kRoom)));
}

double TimeChartView::xOf(double t) const {
  // The value 0 does not matter: only the x of the chart's mapping is used, turned from scene
  // coordinates into view pixels.
  const QPointF scene = chart()->mapToPosition(QPointF(t, 0));
  return mapFromScene(scene).x();
}

void TimeChartView::setSpan(std::optional<TimeSpan> span) {
  // Two empty spans are the same; two set spans are the same only when both of their ends are
  // equal.
  const auto same = [](const std::optional<TimeSpan>& a, const std::optional<TimeSpan>& b) {
    return a.has_value() == b.has_value() && (!a || (a->from == b->from && a->to == b->to));
  };
  if (same(span, span_)) return;
  span_ = span;
  repaintAll();
}

void TimeChartView::drawForeground(QPainter* painter, const QRectF& exposed) {
  nav::FpFlagsGuard keepFlags;
  const QRectF area = chart()->plotArea();
  // Positions stay in scene coordinates, the coordinates of the painter that drawForeground
  // receives.
  const auto at = [&](double t) { return chart()->mapToPosition(QPointF(t, 0)).x(); };
  // A line wholly outside the part painted again is left out.
  const auto reaches = [&](QPointF a, QPointF b) {
    // The 3-pixel margin covers the pen width and the joins, so a line just beside the exposed
    // rectangle is still drawn.
    return QRectF(a, b).normalized().adjusted(-3, -3, 3, 3).intersects(exposed);
  };
  painter->save();
  if (!tails_.empty()) {
    // Clipped to the plot area as the chart clips its lines.
    painter->setClipRect(area);
    for (const Tail& t : tails_) {
      painter->setPen(t.pen);
      // Each segment is stroked on its own, so any segment that misses the exposed area costs
      // nothing.
      for (qsizetype i = 1; i < t.points.size(); ++i) {
        const QPointF a = chart()->mapToPosition(t.points[i - 1]), b = chart()->mapToPosition(t.points[i]);
        if (reaches(a, b)) painter->drawLine(a, b);
      }
    }
  }
  // Widened by one pixel on each side, so marks and a cursor at the axis ends are not cut in half.
  painter->setClipRect(area.adjusted(-1, 0, 1, 0));
  if (span_) {
    painter->fillRect(QRectF(QPointF(at(span_->from), area.top()), QPointF(at(span_->to), area.bottom())),
                      QColor(0, 110, 220, 45));
  }
  const auto mark = [&](double t) {
    const QPointF top(at(t), area.top()), bottom(at(t), area.bottom());
    if (reaches(top, bottom)) painter->drawLine(top, bottom);
  };
  painter->setPen(pen(FlightColours::legEnd, 1, Qt::DashLine));
  for (double t : legEnds_) mark(t);
  painter->setPen(pen(FlightColours::runStart, 1.5));
  for (double t : runStarts_) mark(t);
  painter->setPen(pen(FlightColours::cursor, 2));
  // The cursor is drawn last, so it lies over the span and the marks.
  painter->drawLine(QPointF(at(cursor_), area.top()), QPointF(at(cursor_), area.bottom()));
  painter->restore();
}

double TimeChartView::timeAt(QPointF viewPoint) const {
  nav::FpFlagsGuard keepFlags;
  const QRectF area = chart()->plotArea();
  QPointF scene = mapToScene(viewPoint.toPoint());
  // Clamped to the plot area, so a drag past either edge gives the axis's first or last time
  // rather than a time beyond it.
  scene.setX(std::clamp(scene.x(), area.left(), area.right()));
  return chart()->mapToValue(scene).x();
}

void TimeChartView::mousePressEvent(QMouseEvent* event) {
  const QPointF scene = mapToScene(event->position().toPoint());
  // Presses outside the plot area, and presses of other buttons, go to QChartView unchanged.
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(scene)) {
    pressedAt_ = event->position();
    dragging_ = false;
    event->accept();
    return;
  }
  QChartView::mousePressEvent(event);
}

void TimeChartView::dragTo(QPointF viewPoint) {
  // The press may be on either side of the pointer; min and max give from <= to.
  const double a = timeAt(*pressedAt_), b = timeAt(viewPoint);
  emit spanChosen(std::min(a, b), std::max(a, b));
}

void TimeChartView::mouseMoveEvent(QMouseEvent* event) {
  if (pressedAt_ && (event->buttons() & Qt::LeftButton)) {
    // A pointer that moved no further than a click's wobble still clicks.
    if (!dragging_ && std::abs(event->position().x() - pressedAt_->x()) >= QApplication::startDragDistance())
      dragging_ = true;
    if (dragging_) dragTo(event->position());
    event->accept();
    return;
  }
  QChartView::mouseMoveEvent(event);
}

void TimeChartView::mouseReleaseEvent(QMouseEvent* event) {
  if (pressedAt_ && event->button() == Qt::LeftButton) {
    // A click gives the time under the press point, not the one under the release point.
    if (dragging_)
      dragTo(event->position());
    else
      emit timeChosen(timeAt(*pressedAt_));
    pressedAt_.reset();
    dragging_ = false;
    event->accept();
    return;
  }
  QChartView::mouseReleaseEvent(event);
}

void TimeChartView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QPointF scene = mapToScene(event->position().toPoint());
  if (event->button() == Qt::LeftButton && chart()->plotArea().contains(scene)) {
    // The pending press is cleared so the release after the double click goes to QChartView
    // instead of being read as a click.
    pressedAt_.reset();
    dragging_ = false;
    emit wholeFlightChosen();
    event->accept();
    return;
  }
  QChartView::mouseDoubleClickEvent(event);
}

}  // namespace navsim
