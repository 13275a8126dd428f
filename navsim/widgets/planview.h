#pragma once
// The plan view: a flight plan and a track in metres, north up, east right,
// one metre the same length on both axes, with a scale bar. The mouse wheel
// zooms about the pointer, dragging pans, the "ajuster" button fits the whole
// scene again. Until the user zooms or pans, every new scene is fitted (a
// track that only grows keeps the fit while its new part stays in view). A
// click on the track (no drag) chooses the time of its nearest point.
//
// The widget draws a PlanScene, a plain description of what to show; it holds
// no flight of its own, so a plan editor can use it with the plan alone.
// planSceneOf fills a scene from the flight view's model. Its colours are
// FlightColours, the plot's.
//
// Made editable (the plan editor), a drag that starts on a waypoint moves it
// and a click on a leg asks for a waypoint there; the widget only says so
// (waypointDragged, legClicked), and the editor sends back the scene. A drag
// anywhere else pans, as in the flight view.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "navsim/flightview/flightview.h"
#include "navsim/widgets/flightcolours.h"

class QPainter;
class QPushButton;

namespace navsim {

struct PlanScene {
  struct Point {
    int leg = 0;               // the waypoint's leg number
    double north = 0, east = 0;  // m
  };
  struct TrackPoint {
    double north = 0, east = 0;  // m
    double speed = 0;            // total, km/h: the speed band's colour
    bool runStart = false;       // no line from the point before
    double time = 0;             // session time, s
  };
  std::vector<Point> waypoints;          // in plan order; legs join them
  std::vector<CaptureCircle> captures;
  int currentLeg = 0;                    // highlighted leg (0: none)
  std::optional<QPointF> reference;      // (east, north), m
  std::optional<QPointF> base;           // the base point (east, north), m: the plan's origin
  std::vector<TrackPoint> track;
  std::optional<FlightSample> vehicle;   // the sample at the cursor: its place and heading
  std::vector<QPointF> overlay;          // a compared flight's track, (east, north), m
};

// The model's plan, the track inside its span, the reference point and the
// vehicle at its cursor.
PlanScene planSceneOf(const FlightViewModel& model);

class PlanView final : public QWidget {
  Q_OBJECT
 public:
  explicit PlanView(QWidget* parent = nullptr);

  void setScene(PlanScene scene);
  const PlanScene& scene() const { return scene_; }
  // Fits the plan and the track in the widget, and follows new scenes again.
  void fit();
  // Metres per pixel, and the metre (east, north) at the widget's centre.
  double metresPerPixel() const { return scale_; }
  QPointF centre() const { return centre_; }
  // Where a metre (east, north) is in the widget, and back.
  QPointF toWidget(double east, double north) const;
  QPointF toMetres(QPointF widgetPoint) const;
  // Zooms by `factor` (above 1 closer) keeping the metre under `at` in place.
  void zoom(double factor, QPointF at);
  // The session time of the track point nearest `widgetPoint`, if one is
  // within kPickPixels of it.
  std::optional<double> trackTimeAt(QPointF widgetPoint) const;

  static constexpr double kPickPixels = 6;

  // Editable: waypoints are dragged and legs clicked (off by default).
  void setEditable(bool on) { editable_ = on; }
  bool editable() const { return editable_; }
  // The waypoint drawn nearest a widget point within kGrabPixels (the first
  // in plan order of those on one spot), or -1; the leg nearest it within
  // kGrabPixels, as the index of the waypoint it flies to (1 and up), or -1.
  int waypointAt(QPointF widgetPoint) const;
  int legAt(QPointF widgetPoint) const;

  static constexpr double kGrabPixels = 7;
  // A press and release closer than this is a click, not a drag.
  static constexpr double kClickPixels = 4;
  static constexpr double kMinMetresPerPixel = 0.01;
  static constexpr double kMaxMetresPerPixel = 1e6;

 signals:
  // A click on the track: the session time of the point clicked.
  void timeChosen(double t);
  // Editable only. A waypoint (index in the scene's waypoints) was dragged
  // and dropped at (north, east), m.
  void waypointDragged(int index, double north, double east);
  // A click on the leg that flies to waypoint `index`, at (north, east), m.
  void legClicked(int index, double north, double east);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void fitScene();
  // Whether the track the scene has beyond `before`'s, and its vehicle,
  // stand within the view's margins as it is.
  bool newPartShown(const PlanScene& before) const;
  void drawScaleBar(QPainter& p) const;
  // Paints the ground, the legs, the capture circles and the track's
  // segments from the one that ends at point `firstPoint` (1: all of them).
  void paintUnder(QPainter& p, size_t firstPoint, const std::function<bool(QPointF, QPointF, double)>& reaches) const;

  PlanScene scene_;
  QPushButton* fitButton_ = nullptr;
  double scale_ = 10;     // m per pixel
  QPointF centre_;        // (east, north), m
  bool following_ = true;  // fits each new scene until the user moves the view
  std::optional<QPointF> dragFrom_;
  bool editable_ = false;
  int dragged_ = -1;       // the waypoint being dragged, or -1
  QPointF pressedAt_;      // where the left button went down
  bool moved_ = false;     // the pointer went further than a click since
  // What lies under the waypoints and the vehicle (the ground, legs, capture
  // circles and track) as last painted on the screen, for the view it was
  // painted in: a track that grows adds its new segments to it, and a
  // repaint copies from it, instead of stroking again every segment that
  // crosses the part painted again (all of them while the vehicle hovers).
  struct Under {
    QImage image;
    double scale = 0;
    QPointF centre;
    size_t track = 0;  // the track points drawn in it
    bool stale = true;  // the scene changed other than by growing
  } under_;
};

}  // namespace navsim
