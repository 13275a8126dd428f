#pragma once
// The flight view ("vue de vol"), a second window: the plan view beside
// graphs against session time (altitude with the leg's planned altitude,
// horizontal and vertical speed with the leg's limits, mass, oxidiser and
// fuel, the eight engine commands). The graphs share one time axis with their
// plot areas from one left to one right; each shows the time cursor, dashed
// lines where legs end and solid ones where runs start. It shows a
// FlightViewModel and redraws when the model changes; it changes nothing of
// the session.

#include <QChartView>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <vector>

#include "navsim/app/planview.h"
#include "navsim/data/flightview.h"

class QLabel;
class QPushButton;

namespace navsim {

struct Journal;

// One graph against session time, with the cursor and the marks drawn over it.
class TimeChartView final : public QChartView {
  Q_OBJECT
 public:
  explicit TimeChartView(QChart* chart, QWidget* parent = nullptr);
  void setMarks(std::vector<double> runStarts, std::vector<double> legEnds);
  void setCursorTime(double t);
  double cursorTime() const { return cursor_; }
  // Where session time t is across the view, in its pixels.
  double xOf(double t) const;

 signals:
  // A click in the plot area: the session time under it.
  void timeChosen(double t);

 protected:
  void drawForeground(QPainter* painter, const QRectF& rect) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  std::vector<double> runStarts_, legEnds_;
  double cursor_ = 0;
};

class FlightViewWindow final : public QWidget {
  Q_OBJECT
 public:
  explicit FlightViewWindow(FlightViewModel& model, QWidget* parent = nullptr);

  // Everything again from the model, when it changed since the last time.
  void refresh();
  // Run before each look at the model (the main window hands it its plan).
  std::function<void()> beforeRefresh;

  // In a replay the cursor follows the replay bar: no "suivre".
  void setFollowsReplay(bool on);

  PlanView* planView() const { return plan_; }
  const std::vector<TimeChartView*>& charts() const { return charts_; }
  // Lays the graphs' plot areas out from one left to one right.
  void alignPlotAreas();

  static constexpr int kRefreshMs = 200;

 signals:
  // A click in a graph: the session time the user chose.
  void timeChosen(double t);
  // The "éditer le plan" button.
  void editPlanRequested();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void rebuildSeries();
  void showCursor();

  FlightViewModel& model_;
  PlanView* plan_ = nullptr;
  std::vector<TimeChartView*> charts_;
  QLabel* position_ = nullptr;
  QPushButton* follow_ = nullptr;
  QTimer poll_;
  long shownRevision_ = -1;
  double shownCursor_ = -1;
  bool shownFollowing_ = true;
};

// Flies a recorded session again, in the current folder, with `model`
// hearing its runs: the flight view of a replay.
void flyJournalInto(const Journal& journal, FlightViewModel& model);

}  // namespace navsim
