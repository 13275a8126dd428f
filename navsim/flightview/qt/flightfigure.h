#pragma once
// The flight's figure: the plan view beside graphs against session time
// (altitude with the leg's planned altitude, horizontal and vertical speed
// with the leg's limits, mass, oxidiser and fuel, the eight engine commands)
// over a FlightViewModel, with an optional second flight laid over it. The
// graphs share one time axis with their plot areas from one left to one
// right; each shows the time cursor, dashed lines where legs end and solid
// ones where runs start.
//
// One drawing for every place the flight is shown: the flight view window
// ("vue de vol") shows the figure under its buttons, batch mode's
// --view-snapshot draws it off-screen at a session time, and the --plot
// picture is the figure at the session's end under a line that names the
// runs. The figure changes nothing of the session.

#include <QChartView>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QSize>
#include <QSplitter>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "navsim/flightview/flightview.h"
#include "navsim/widgets/planview.h"
#include "navsim/widgets/timechartview.h"

class QLineSeries;

namespace navsim {

class FlightFigure final : public QSplitter {
  Q_OBJECT
 public:
  explicit FlightFigure(FlightViewModel& model, QWidget* parent = nullptr);

  // Draws what changed in the model since the last time: its samples or
  // plan (everything that depends on them), or only its cursor, span or
  // following. Says which.
  struct Changes {
    bool samples = false;
    bool cursor = false;
  };
  Changes refresh();

  // Lays a second flight over this one, from its start at this flight's
  // first sample; none removes it.
  void setOverlay(std::vector<ViewSample> samples);
  // The compared flight in its own session time; empty without one.
  const std::vector<ViewSample>& overlay() const { return overlay_; }
  // Session time of this flight where the compared one starts.
  double overlayShift() const;

  // The graphs, by their titles in figure order; one shown or hidden (the
  // others take its room).
  static QStringList graphTitles();
  void showGraph(size_t graph, bool shown);
  // Each graph at least `minimumHeight` pixels tall (the window, which then
  // asks for the height of the graphs shown; the pictures drawn off-screen
  // keep every graph in their height).
  void keepGraphsReadable(int minimumHeight);

  PlanView* planView() const { return plan_; }
  const std::vector<TimeChartView*>& charts() const { return charts_; }
  // Lays the graphs' plot areas out from one left to one right.
  void alignPlotAreas();

 signals:
  // A click in a graph or on the track: the session time the user chose.
  void timeChosen(double t);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  // True when a graph's value axis changed.
  bool rebuildSeries();
  // The compared flight's lines, again when `again` (else as they were).
  void rebuildOverlaySeries(size_t chart, bool again, double end, int columns, double& lo, double& hi);
  // The pixel columns the graphs' lines keep samples for.
  int graphColumns() const;
  void showCursor();
  void chooseSpan(std::optional<TimeSpan> span);

  FlightViewModel& model_;
  PlanView* plan_ = nullptr;
  std::vector<TimeChartView*> charts_;
  std::vector<ViewSample> overlay_;
  // Each graph's lines of the compared flight, while there is one.
  std::vector<std::vector<QLineSeries*>> overlaySeries_;
  long overlayVersion_ = 0;  // counts the compared flights laid over
  // Each graph's lines of this flight, and what they were drawn from.
  std::vector<std::vector<ColumnLine>> lines_;
  struct Drawn {
    long rewrites = -1;  // the model's rewrites()
    size_t samples = 0;
    double end = 0;      // the time axis's end
    int columns = 0;
    long overlayVersion = -1;
    double overlayShift = 0;
  } drawn_;
  long shownRevision_ = -1;
  bool shownInRun_ = false;  // the time axis as for a flight in progress
  double shownCursor_ = -1;
  bool shownFollowing_ = true;
};

// A widget as it stands, drawn as PNG (100 dots per inch) or SVG by the
// name's extension (any case), written as an output file is
// (common/outputfile.h), without the buttons it holds; the cause of a
// failure. `title` names an SVG.
// A `caption` goes above the widget, on a line of its own.
std::optional<std::string> saveWidgetPicture(QWidget& widget, const std::string& path, const QString& title,
                                             const QString& caption = {});

// The figure of `model` drawn off-screen at `size`, as it stands at session
// time `at` with its track limited to `span` when given, under `caption`
// when it is not empty, and saved as saveWidgetPicture saves; the cause of a
// failure. Needs the application object.
std::optional<std::string> saveFigure(FlightViewModel& model, double at, std::optional<TimeSpan> span, QSize size,
                                      const QString& caption, const std::string& path);

}  // namespace navsim
