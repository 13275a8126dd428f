#pragma once
// The navmap window: a row of controls (the two buttons, "suivi auto", and
// the choice between the picture scaled to the window and at 100 %), the
// picture the handlers paint, and a status line. The canvas keeps what was
// drawn (a repaint shows it again) and the drawing state between presses;
// the window holds no map logic.

#include <QMainWindow>
#include <functional>
#include <string>

#include "common/qt/qtsupport.h"
#include "common/raster.h"
#include "navmap/core/mapform.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QScrollArea;
class QTimer;

namespace navmap {

class MapView;
class FollowInset;

class MapWindow : public QMainWindow {
  Q_OBJECT
 public:
  // "suivi auto" presses "View later" this often while it is checked.
  static constexpr int kAutoViewMs = 3000;

  explicit MapWindow(BitmapLoader loadBitmap, QWidget* parent = nullptr);

  TForm1& form() { return form_; }
  // A navsim telemetry file whose whole track each "init" draws; none when empty.
  void setTelemetryFile(std::string path) { telemetry_ = std::move(path); }
  const nav::RasterCanvas& canvas() const { return canvas_; }
  MapView* mapView() { return view_; }
  FollowInset* followInset() { return inset_; }
  QScrollArea* drawingArea() { return area_; }

  // The picture scaled to the window, aspect kept ("ajuster"), or pixel for
  // pixel with scroll bars ("100 %"); the two radio buttons say which.
  bool fitView() const;
  void setFitView(bool fit);

 private slots:
  void Button1Click();  // "View later"
  void Button2Click();  // "init"
  void autoViewToggled(bool on);
  void autoViewTick();

 private:
  // Runs a handler (nav::press) and asks for a repaint of what it drew; the
  // message of the error that ended it, or empty.
  std::string run(const std::function<void()>& handler);
  // The standard error box, unless `error` is empty.
  void showError(const std::string& error);

  nav::RasterCanvas canvas_;
  TForm1 form_;
  MapView* view_ = nullptr;
  FollowInset* inset_ = nullptr;
  QScrollArea* area_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QCheckBox* autoView_ = nullptr;
  QRadioButton* fit_ = nullptr;
  QRadioButton* fullSize_ = nullptr;
  QTimer* autoTimer_ = nullptr;
  QLabel* status_ = nullptr;
  std::string telemetry_;
};

}  // namespace navmap
