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
#include <optional>
#include <string>
#include <vector>

#include "navsim/app/planview.h"
#include "navsim/data/flightview.h"

class QLabel;
class QPushButton;
class QSplitter;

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

  // The view as it stands, the plan view and the graphs without the
  // window's buttons, saved as PNG or SVG (by the extension); the cause of a
  // failure.
  std::optional<std::string> saveView(const std::string& path);
  // The file "enregistrer l'image…" saves to: a file dialog unless set
  // otherwise (tests); an empty name saves nothing.
  std::function<QString()> askImageFile;

  static constexpr int kRefreshMs = 200;

 signals:
  // A click in a graph: the session time the user chose.
  void timeChosen(double t);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // True when a graph's value axis changed.
  bool rebuildSeries();
  void showCursor();
  void saveImage();

  FlightViewModel& model_;
  PlanView* plan_ = nullptr;
  std::vector<TimeChartView*> charts_;
  QLabel* position_ = nullptr;
  QPushButton* follow_ = nullptr;
  QSplitter* view_ = nullptr;
  QTimer poll_;
  long shownRevision_ = -1;
  double shownCursor_ = -1;
  bool shownFollowing_ = true;
};

// The size of a view drawn off-screen (batch mode's --view-snapshot).
inline constexpr int kViewSnapshotWidth = 1300;
inline constexpr int kViewSnapshotHeight = 800;

// Draws the flight view of `model` off-screen as it stands at session time
// `at`, its track limited to `span` when given, and saves it as PNG or SVG;
// the cause of a failure. Needs the application object.
std::optional<std::string> saveViewSnapshot(FlightViewModel& model, double at, std::optional<TimeSpan> span,
                                            const std::string& path);

// Flies a recorded session again, in the current folder, with `model`
// hearing its runs: the flight view of a replay.
void flyJournalInto(const Journal& journal, FlightViewModel& model);

}  // namespace navsim
