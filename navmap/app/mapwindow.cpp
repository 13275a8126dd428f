#include "navmap/app/mapwindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <optional>
#include <utility>

#include "common/click.h"
#include "common/fpfault.h"
#include "common/qt/placement.h"
#include "navmap/core/buttons.h"
#include "navmap/core/follow.h"
#include "navmap/core/telemetrytrack.h"

namespace navmap {

MapWindow::MapWindow(BitmapLoader loadBitmap, QWidget* parent)
    : QMainWindow(parent),
      canvas_(kCanvasWidth, kCanvasHeight, nav::clBtnFace),
      form_(canvas_, std::move(loadBitmap)) {
  setWindowTitle(QStringLiteral("Carte1"));
  setFont(nav::windowFont());
  // The view spans the whole drawing; the scroll area shows what the screen
  // has room for.
  view_ = new nav::CanvasView(&canvas_.image());
  view_->setObjectName(QStringLiteral("canvas"));
  view_->setFixedSize(nav::kNavmapDrawing);
  area_ = new QScrollArea(this);
  area_->setObjectName(QStringLiteral("drawing"));
  area_->setFrameShape(QFrame::NoFrame);
  area_->setWidget(view_);
  setCentralWidget(area_);

  button2_ = new QPushButton(QString::fromUtf8(kInitButton.caption), view_);
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setGeometry(40, 8, 73, 34);
  button1_ = new QPushButton(QString::fromUtf8(kViewButton.caption), view_);
  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->setGeometry(40, 48, 73, 33);
  // Below the two buttons, off by default: with it off the window behaves as
  // if it were not there.
  autoView_ = new QCheckBox(QStringLiteral("suivi auto"), view_);
  autoView_->setObjectName(QStringLiteral("autoView"));
  autoView_->setGeometry(40, 88, 97, 17);
  autoTimer_ = new QTimer(this);
  autoTimer_->setObjectName(QStringLiteral("autoViewTimer"));
  autoTimer_->setInterval(kAutoViewMs);
  // What the following does: waiting for carte.txt, or the position shown.
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  statusBar()->addWidget(status_, 1);

  // Tab order: "View later", "init", then the check box.
  setTabOrder(button1_, button2_);
  setTabOrder(button2_, autoView_);
  button1_->setFocus();

  connect(button1_, &QPushButton::clicked, this, &MapWindow::Button1Click);
  connect(button2_, &QPushButton::clicked, this, &MapWindow::Button2Click);
  connect(autoView_, &QCheckBox::toggled, this, &MapWindow::autoViewToggled);
  connect(autoTimer_, &QTimer::timeout, this, &MapWindow::autoViewTick);

  // The whole drawing where the screen has room, off navsim's panel if it can.
  const QRect available = screen()->availableGeometry();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  resize(nav::navmapClientSize(available, scrollBar) + QSize(0, statusBar()->sizeHint().height()));
  move(nav::navmapPosition(available, scrollBar));
}

void MapWindow::Button1Click() { showError(run([this] { (form_.*kViewButton.handler)(); })); }

// After a successful "init", the whole track of the telemetry file, if one
// was given; a problem with that file shows in the error box.
void MapWindow::Button2Click() {
  std::string error = run([this] { (form_.*kInitButton.handler)(); });
  if (error.empty() && !telemetry_.empty()) {
    error = nav::press([this] { drawTelemetryTrack(canvas_, telemetry_); }).value_or("");
    view_->imageChanged();
  }
  showError(error);
}

void MapWindow::autoViewToggled(bool on) {
  if (on) {
    autoTimer_->start();
  } else {
    autoTimer_->stop();
    status_->clear();
  }
}

// A missing carte.txt (navsim writes it after a minute of flight) is waited
// for. Any other failure turns the automatic mode off before its error box
// shows, so that boxes do not pile up every few seconds.
void MapWindow::autoViewTick() {
  FollowStep step = FollowStep::Drawn;
  const std::string error = run([&] { step = followStep(form_); });
  if (!error.empty()) {
    autoView_->setChecked(false);
    showError(error);
    return;
  }
  status_->setText(QString::fromStdString(followStatus(step, form_)));
}

std::string MapWindow::run(const std::function<void()>& handler) {
  const std::optional<std::string> error = nav::press(handler);
  view_->imageChanged();
  return error.value_or("");
}

void MapWindow::showError(const std::string& error) {
  if (!error.empty()) nav::showErrorBox(this, error);
}

}  // namespace navmap
