#pragma once
// The flight view ("vue de vol"), a second window: the flight's figure
// (navsim/flightview/qt/flightfigure.h: the plan view beside graphs against session
// time) under a line that says the moment shown and the buttons to follow
// the flight, compare a second one, save the picture and edit the plan. It
// shows a FlightViewModel and redraws when the model changes; it changes
// nothing of the session.

#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "navsim/flightview/flightview.h"
#include "navsim/flightview/qt/flightfigure.h"

class QLabel;
class QPushButton;

namespace navsim {

// One line of text that changes often: a new text repaints the line and
// lays out nothing (a label's new text has its window laid out again).
class TextLine final : public QWidget {
 public:
  // `widest`: a text as wide as the line's widest, for its size.
  TextLine(const QString& widest, QWidget* parent = nullptr);
  void setText(const QString& text);
  const QString& text() const { return text_; }
  QSize sizeHint() const override { return size_; }
  QSize minimumSizeHint() const override { return size_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
  QSize size_;
};

struct Journal;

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
  // The session the view shows, as the saved picture's caption names it
  // (the journal's file name; "session en cours" until told).
  void setSessionName(const QString& name) { sessionName_ = name; }
  // The saved picture's caption: the session, the moment and the span.
  QString caption() const;
  // The decimal separator of the window's texts (the main window's: the
  // user's locale's).
  void setDecimalSeparator(char sep) { decimalSeparator_ = sep; }

  // Lays a second flight over this one (a session journal or a telemetry
  // table), from its start at this flight's first sample, and shows what
  // separates them. False when the file gives no flight; the window then
  // says why and keeps the overlay it had.
  bool compareWith(const QString& path);
  void removeOverlay();
  // The compared flight in its own session time; empty without one.
  const std::vector<ViewSample>& overlay() const { return figure_->overlay(); }
  // Session time of this flight where the compared one starts.
  double overlayShift() const { return figure_->overlayShift(); }
  // Where the figures of the comparison are shown.
  QLabel* comparisonLabel() const { return comparison_; }

  FlightFigure* figure() const { return figure_; }
  PlanView* planView() const { return figure_->planView(); }
  const std::vector<TimeChartView*>& charts() const { return figure_->charts(); }
  void alignPlotAreas() { figure_->alignPlotAreas(); }

  // The figure as it stands, without the window's buttons, saved as PNG or
  // SVG (by the extension); the cause of a failure.
  std::optional<std::string> saveView(const std::string& path);
  // The file "enregistrer l'image…" saves to: a file dialog unless set
  // otherwise (tests); an empty name saves nothing.
  std::function<QString()> askImageFile;

  static constexpr int kRefreshMs = 200;
  // The least height of a graph in the window: a plot area of some 110
  // pixels under its title and legend, over its time axis.
  static constexpr int kReadableGraphHeight = 230;

 signals:
  // A click in a graph or on the track: the session time the user chose.
  void timeChosen(double t);
  // The "éditer le plan" button.
  void editPlanRequested();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void showPosition();
  // A number of the window's texts: one decimal, the window's separator.
  QString number(double v) const;
  void showComparison();
  void saveImage();

  FlightViewModel& model_;
  FlightFigure* figure_ = nullptr;
  TextLine* position_ = nullptr;
  QPushButton* follow_ = nullptr;
  QPushButton* compare_ = nullptr;
  QPushButton* removeOverlay_ = nullptr;
  QLabel* comparison_ = nullptr;
  QString overlayName_;
  QString sessionName_ = QStringLiteral("session en cours");
  char decimalSeparator_ = '.';
  QString overlayProblem_;
  QTimer poll_;
};

// The size of the figure drawn off-screen by batch mode's --view-snapshot
// (saveFigure, navsim/flightview/qt/flightfigure.h).
inline constexpr int kViewSnapshotWidth = 1300;
inline constexpr int kViewSnapshotHeight = 800;

// Flies a recorded session again, in the current folder, with `model`
// hearing its runs: the flight view of a replay.
void flyJournalInto(const Journal& journal, FlightViewModel& model);

// The samples of a second flight for the comparison: a session journal flown
// again in a scratch folder (the working folder keeps its files), or a
// telemetry table. Empty on success, else what went wrong.
std::string readComparedFlight(const std::string& path, std::vector<ViewSample>& samples);

}  // namespace navsim
