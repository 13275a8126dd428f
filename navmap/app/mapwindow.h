#pragma once
// The navmap window: two buttons over the canvas that the handlers paint on.
// The canvas keeps what was drawn (a repaint shows it again) and the drawing
// state between presses; the window holds no map logic.

#include <QMainWindow>
#include <functional>
#include <string>

#include "common/qt/qtsupport.h"
#include "common/raster.h"
#include "navmap/core/mapform.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;

namespace navmap {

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
  nav::CanvasView* canvasView() { return view_; }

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
  nav::CanvasView* view_ = nullptr;
  QScrollArea* area_ = nullptr;
  QPushButton* button1_ = nullptr;
  QPushButton* button2_ = nullptr;
  QCheckBox* autoView_ = nullptr;
  QTimer* autoTimer_ = nullptr;
  QLabel* status_ = nullptr;
  std::string telemetry_;
};

}  // namespace navmap
