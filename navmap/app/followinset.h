#pragma once
// The close-up of the following: the positions "suivi auto" has read, drawn
// around the latest in metres, at a scale where a flight of a few hundred
// metres moves visibly (the world map moves a pixel for some 25 km). The
// vehicle is a ring at the latest position; a bar gives the scale. Drawn
// beside the map, never on the canvas: the map's pixels stay what they are.

#include <QPointF>
#include <QWidget>
#include <vector>

namespace navmap {

// A position read from carte.txt.
struct FollowedPosition {
  double latitude = 0, longitude = 0;  // degrees
  double speed = 0;                    // km/h
};

// The positions as metres east and north of the latest one (a local flat
// approximation, good over the tens of kilometres a close-up shows).
std::vector<QPointF> metresAround(const std::vector<FollowedPosition>& positions);

// The round length of the scale bar (1, 2 or 5 times a power of ten, m) for
// a close-up `span` metres wide: about a quarter of it, never below 10 m.
double scaleBarMetres(double span);

class FollowInset : public QWidget {
  Q_OBJECT
 public:
  explicit FollowInset(QWidget* parent = nullptr);

  // Adds a position (after each drawn step); clear() forgets them all.
  void add(const FollowedPosition& p);
  void clear();
  const std::vector<FollowedPosition>& positions() const { return positions_; }

  // Where the latest position shows in the widget, and the metres a pixel
  // stands for (0 before two positions).
  QPointF vehicleAt() const;
  double metresPerPixel() const { return metresPerPixel_; }

  static constexpr int kSide = 240;           // pixels, the close-up's side
  static constexpr size_t kKept = 4000;       // positions kept, the latest
  static constexpr double kLeastSpan = 200;   // metres shown at the least

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // The scale and the centre for the positions kept.
  void fit();

  std::vector<FollowedPosition> positions_;
  std::vector<QPointF> metres_;
  double metresPerPixel_ = 0;
  QPointF centre_;  // metres, shown at the widget's centre
};

}  // namespace navmap
