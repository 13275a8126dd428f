#pragma once
// The altitude profile of the plan editor: altitude against horizontal
// distance along the plan, the planned altitudes as points joined by lines,
// the flown preview's altitude in the speed bands' colours over them. A
// planned altitude is dragged up and down; the widget only says so
// (altitudeDragged), and the editor sends back the profile.
//
// Drawn with QPainter in the plan view's style rather than Qt Charts: the
// points are dragged, which a chart does not do, and a plain painter keeps
// the two views of the editor alike.

#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

namespace navsim {

struct PlanProfile {
  struct Point {
    int leg = 0;            // the waypoint's leg number
    double distance = 0;    // horizontal, from the start along the legs, m
    double altitude = 0;    // planned, m
  };
  struct Flown {
    double distance = 0;    // horizontal distance flown, m
    double altitude = 0;    // m
    double speed = 0;       // total, km/h: the speed band's colour
  };
  std::vector<Point> points;  // the start first (leg 0), then each waypoint
  std::vector<Flown> flown;
};

// The waypoints' labels: the leg number beside each point, one label for
// points drawn on the same spot (within kSameSpot px of the first of them),
// which would print on top of each other: "5, 6" for two, "5–7" for more.
// `at` holds the points as drawn, `legs` their leg numbers, in plan order.
struct WaypointLabel {
  QPointF at;
  QString text;
};
inline constexpr double kSameSpot = 3;
std::vector<WaypointLabel> waypointLabels(const std::vector<QPointF>& at, const std::vector<int>& legs);

class ProfileView final : public QWidget {
  Q_OBJECT
 public:
  explicit ProfileView(QWidget* parent = nullptr);
  // The decimal separator of the axes' numbers (the window's).
  void setDecimalSeparator(char sep) { separator_ = sep; }

  void setProfile(PlanProfile profile);
  const PlanProfile& profile() const { return profile_; }

  // Where (distance, altitude) is in the widget, and back.
  QPointF toWidget(double distance, double altitude) const;
  double altitudeAt(double y) const;
  // The waypoint (index in points, the start excluded) drawn within
  // kGrabPixels of a widget point, or -1.
  int pointAt(QPointF widgetPoint) const;

  static constexpr double kGrabPixels = 7;

 signals:
  // The planned altitude of points[index] was dragged to `altitude`, m.
  void altitudeDragged(int index, double altitude);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void fitRanges();
  QRectF plotArea() const;

  PlanProfile profile_;
  double dmin_ = 0, dmax_ = 1000;  // distance shown, m
  double amin_ = 0, amax_ = 100;   // altitude shown, m
  int dragged_ = -1;
  bool moved_ = false;
  char separator_ = '.';
};

}  // namespace navsim
