#pragma once
// A graph against session time as the flight's figure draws it
// (TimeChartView), and a graph's line thinned to what its pixels show
// (ColumnLine). Qt widgets without a flight: the figure gives them their
// series, marks, cursor and span.

#include <QChartView>
#include <QList>
#include <QPen>
#include <QPointF>
#include <functional>
#include <optional>
#include <vector>

#include "navsim/flightview/flightview.h"

namespace navsim {

// One graph against session time, with the cursor, the marks and the chosen
// span drawn over it. A click in the plot area chooses a time, a drag across
// it a span, a double click the whole flight again.
//
// The graph repaints only what its owner says changed (repaintAll,
// repaintTimes), not whatever the chart's items touch: a line that grows by
// a sample would otherwise repaint the whole plot area, its grid and labels
// at every refresh. A cursor, marks or span that change repaint themselves.
class TimeChartView final : public QChartView {
  Q_OBJECT
 public:
  explicit TimeChartView(QChart* chart, QWidget* parent = nullptr);
  // Unchanged marks repaint nothing.
  void setMarks(std::vector<double> runStarts, std::vector<double> legEnds);
  // Repaints the strips of the old and the new cursor.
  void setCursorTime(double t);
  void repaintAll();
  // Repaints the plot area between session times `from` and `to`, with room
  // for the lines' width.
  void repaintTimes(double from, double to);
  // The latest points of the lines while a run flies, drawn as the chart
  // draws a line, one segment at a time: a chart's line that changes strokes
  // its whole length again, so the lines take the points in batches. Points
  // in (session time, value); none draws nothing.
  struct Tail {
    QPen pen;
    QList<QPointF> points;
  };
  void setTails(std::vector<Tail> tails) { tails_ = std::move(tails); }
  const std::vector<Tail>& tails() const { return tails_; }
  double cursorTime() const { return cursor_; }
  // The span shaded across the plot area; none shades nothing.
  void setSpan(std::optional<TimeSpan> span);
  const std::optional<TimeSpan>& span() const { return span_; }
  // Where session time t is across the view, in its pixels.
  double xOf(double t) const;

 signals:
  // A click in the plot area: the session time under it.
  void timeChosen(double t);
  // A drag across the plot area, while it goes on and when it ends: the span
  // between the press and the pointer, in session time, from <= to.
  void spanChosen(double from, double to);
  // A double click in the plot area.
  void wholeFlightChosen();

 protected:
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  double timeAt(QPointF viewPoint) const;
  void dragTo(QPointF viewPoint);

  std::vector<double> runStarts_, legEnds_;
  std::vector<Tail> tails_;
  double cursor_ = 0;
  std::optional<TimeSpan> span_;
  std::optional<QPointF> pressedAt_;  // a press in the plot area, view pixels
  bool dragging_ = false;
};

// A graph's line as it is drawn: of the samples that fall in one pixel
// column of the time axis, the first, the lowest, the highest and the last,
// in time order. The line through them covers the pixels the line through
// every sample covers, and a column of two samples or fewer keeps them both.
// New samples add to the last column, which stays open.
struct ColumnLine {
  QList<QPointF> points;
  qsizetype openAt = 0;  // where the open column's points start
  size_t openFirst = 0;  // the open column's first sample
  qsizetype inSeries = 0;  // the points the chart's line has; the rest is its tail
  // Adds the samples from the open column's first to `count` (at(i) gives
  // sample i's point, its session time first) on a time axis from 0 to
  // `end` drawn over `columns` pixels.
  void extend(size_t count, const std::function<QPointF(size_t)>& at, double end, int columns);
};

}  // namespace navsim
