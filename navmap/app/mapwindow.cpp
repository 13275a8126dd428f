#include "navmap/app/mapwindow.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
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
#include "navmap/app/mapview.h"
#include "navmap/core/buttons.h"
#include "common/localereal.h"
#include "navmap/app/followinset.h"
#include "navmap/core/follow.h"
#include "navmap/core/telemetrytrack.h"

namespace navmap {

MapWindow::MapWindow(BitmapLoader loadBitmap, QWidget* parent)
    : QMainWindow(parent),
      canvas_(kCanvasWidth, kCanvasHeight, nav::clBtnFace),
      form_(canvas_, std::move(loadBitmap)) {
  setWindowTitle(QStringLiteral("Carte1"));
  setFont(nav::windowFont());

  // The controls, in a row above the picture: they stay in view however the
  // picture is scrolled or scaled.
  auto* controls = new QWidget;
  controls->setObjectName(QStringLiteral("controls"));
  controls->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(controls);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(6);
  button2_ = new QPushButton(QString::fromUtf8(kInitButton.caption));
  button2_->setObjectName(QStringLiteral("Button2"));
  button2_->setFixedSize(73, 34);
  button2_->setToolTip(QStringLiteral("Peint la carte du monde (monde4.bmp) et y trace la route du plan de vol "
                                      "(cheminspatial.txt)"));
  button1_ = new QPushButton(QString::fromUtf8(kViewButton.caption));
  button1_->setObjectName(QStringLiteral("Button1"));
  button1_->setFixedSize(73, 33);
  button1_->setToolTip(QStringLiteral("Lit la dernière position écrite par navsim (carte.txt) et trace jusqu'à elle "
                                      "le segment suivant de la trajectoire, coloré selon la vitesse"));
  // Off by default: with it off the window behaves as if it were not there.
  autoView_ = new QCheckBox(QStringLiteral("suivi auto"));
  autoView_->setObjectName(QStringLiteral("autoView"));
  autoView_->setToolTip(QStringLiteral("Appuie sur « View later » toutes les 3 secondes ; tant que navsim n'a pas "
                                       "écrit carte.txt, attend le fichier"));
  fit_ = new QRadioButton(QStringLiteral("ajuster"));
  fit_->setObjectName(QStringLiteral("fitView"));
  fit_->setToolTip(QStringLiteral("Montre toute la carte, mise à l'échelle de la fenêtre (proportions gardées)"));
  fullSize_ = new QRadioButton(QStringLiteral("100 %"));
  fullSize_->setObjectName(QStringLiteral("fullSizeView"));
  fullSize_->setToolTip(QStringLiteral("Montre la carte pixel pour pixel ; les barres de défilement parcourent le "
                                       "reste"));
  row->addWidget(button2_);
  row->addWidget(button1_);
  row->addWidget(autoView_);
  row->addStretch(1);
  row->addWidget(fit_);
  row->addWidget(fullSize_);

  // The picture: the top of the canvas, in a scroll area that scrolls it at
  // 100 % and holds it scaled to its viewport otherwise.
  view_ = new MapView(&canvas_.image(), nav::kNavmapDrawing);
  view_->setObjectName(QStringLiteral("canvas"));
  area_ = new QScrollArea;
  area_->setObjectName(QStringLiteral("drawing"));
  area_->setFrameShape(QFrame::NoFrame);
  area_->setWidget(view_);

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(controls);
  // The map, and beside it while following the close-up of the track.
  auto* maps = new QHBoxLayout;
  maps->setContentsMargins(0, 0, 0, 0);
  maps->addWidget(area_, 1);
  inset_ = new FollowInset;
  inset_->setObjectName(QStringLiteral("suiviDePres"));
  inset_->hide();
  maps->addWidget(inset_, 0, Qt::AlignTop);
  column->addLayout(maps, 1);
  setCentralWidget(central);

  autoTimer_ = new QTimer(this);
  autoTimer_->setObjectName(QStringLiteral("autoViewTimer"));
  autoTimer_->setInterval(kAutoViewMs);
  // What the following does: waiting for carte.txt, or the position shown.
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("statusLine"));
  statusBar()->addWidget(status_, 1);

  // Tab order: "View later", "init", the check box, then the scale.
  setTabOrder(button1_, button2_);
  setTabOrder(button2_, autoView_);
  setTabOrder(autoView_, fit_);
  setTabOrder(fit_, fullSize_);
  button1_->setFocus();

  connect(button1_, &QPushButton::clicked, this, &MapWindow::Button1Click);
  connect(button2_, &QPushButton::clicked, this, &MapWindow::Button2Click);
  connect(autoView_, &QCheckBox::toggled, this, &MapWindow::autoViewToggled);
  connect(autoTimer_, &QTimer::timeout, this, &MapWindow::autoViewTick);
  connect(fit_, &QRadioButton::toggled, this, &MapWindow::setFitView);

  // Beside navsim's window, covering as little of it as the screen allows;
  // scaled to fit when the screen has no room for the picture at 100 % there.
  const QRect available = screen()->availableGeometry();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  const int chrome = controls->sizeHint().height() + statusBar()->sizeHint().height();
  const nav::MapPlacement place = nav::navmapPlacement(available, scrollBar, chrome);
  setFitView(place.fit);
  resize(place.client);
  move(place.at);
}

bool MapWindow::fitView() const { return view_->fit(); }

void MapWindow::setFitView(bool fit) {
  fit_->setChecked(fit);
  fullSize_->setChecked(!fit);
  const Qt::ScrollBarPolicy bars = fit ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded;
  area_->setHorizontalScrollBarPolicy(bars);
  area_->setVerticalScrollBarPolicy(bars);
  if (fit) {
    view_->setMinimumSize(1, 1);
    view_->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  } else {
    view_->setFixedSize(nav::kNavmapDrawing);
  }
  area_->setWidgetResizable(fit);
  view_->setFit(fit);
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
    inset_->show();
  } else {
    autoTimer_->stop();
    status_->clear();
    inset_->hide();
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
  status_->setText(QString::fromStdString(followStatus(step, form_, nav::localeDecimalSeparator())));
  if (step == FollowStep::Drawn) {
    // The vehicle marked over the map, and the close-up goes on.
    nav::FpFlagsGuard keepFlags;
    const nav::TPoint at = trackPixel(form_.coord[1], form_.coord[2]);
    view_->setVehicle(QPoint(at.x, at.y));
    inset_->add({form_.coord[1], form_.coord[2], form_.coord[3]});
  }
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
