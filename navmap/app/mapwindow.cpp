#include "navmap/app/mapwindow.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <optional>
#include <utility>

#include "common/click.h"
#include "navmap/core/buttons.h"

namespace navmap {

MapWindow::MapWindow(BitmapLoader loadBitmap, QWidget* parent)
    : QMainWindow(parent),
      canvas_(kCanvasWidth, kCanvasHeight, nav::clBtnFace),
      form_(canvas_, std::move(loadBitmap)) {
  setWindowTitle(QStringLiteral("Carte1"));
  setFont(nav::windowFont());
  view_ = new nav::CanvasView(&canvas_.image(), this);
  setCentralWidget(view_);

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

  // Tab order: "View later", "init", then the check box.
  setTabOrder(button1_, button2_);
  setTabOrder(button2_, autoView_);
  button1_->setFocus();

  connect(button1_, &QPushButton::clicked, this, &MapWindow::Button1Click);
  connect(button2_, &QPushButton::clicked, this, &MapWindow::Button2Click);
  connect(autoView_, &QCheckBox::toggled, this, &MapWindow::autoViewToggled);
  connect(autoTimer_, &QTimer::timeout, this, &MapWindow::autoViewTick);

  resize(kClientWidth, kClientHeight);
  move(0, 0);
}

void MapWindow::Button1Click() { showError(run(kViewButton.handler)); }

void MapWindow::Button2Click() { showError(run(kInitButton.handler)); }

void MapWindow::autoViewToggled(bool on) {
  if (on) {
    autoTimer_->start();
  } else {
    autoTimer_->stop();
  }
}

// A failed automatic press turns the automatic mode off before its error box
// shows, so that boxes do not pile up every few seconds.
void MapWindow::autoViewTick() {
  std::string error = run(kViewButton.handler);
  if (!error.empty()) autoView_->setChecked(false);
  showError(error);
}

std::string MapWindow::run(void (TForm1::*handler)()) {
  const std::optional<std::string> error = nav::press([&] { (form_.*handler)(); });
  view_->imageChanged();
  return error.value_or("");
}

void MapWindow::showError(const std::string& error) {
  if (!error.empty()) nav::showErrorBox(this, error);
}

}  // namespace navmap
