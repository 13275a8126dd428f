/*
 * Builds the flight view window: a line giving the moment shown, buttons to follow the flight,
 * compare, remove the comparison, save a picture, pick the graphs shown and ask for the plan
 * editor, then the comparison label and the FlightFigure under them. A timer calls refresh every
 * kRefreshMs while the window is visible. refresh asks the figure to draw what changed and, from
 * the Changes it reports, rewrites the comparison text when samples changed and the position line
 * when the cursor moved. compareWith reads a second flight through readComparedFlight and hands
 * its samples to the figure as the overlay.
 */
#include "navsim/flightview/qt/flightviewwindow.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QToolButton>
#include <QMenu>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#include "common/fpfault.h"
#include "common/qt/qtsupport.h"
#include "common/scratchfolder.h"
#include "navsim/core/board.h"
#include "navsim/flightview/flightcompare.h"
#include "navsim/session/journal.h"
#include "navsim/session/replay.h"

namespace navsim {

TextLine::TextLine(const QString& widest, QWidget* parent) : QWidget(parent) {
  const QFontMetrics metrics = fontMetrics();
  // The size is fixed once from `widest` (plus 8 pixels across, 6 down) and sizeHint always
  // returns it, so a new text never asks for a new layout.
  size_ = QSize(metrics.horizontalAdvance(widest) + 8, metrics.height() + 6);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TextLine::setText(const QString& text) {
  // A text equal to the current one schedules no repaint.
  if (text == text_) return;
  text_ = text;
  update();
}

void TextLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect().adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text_);
}

// ---- The window ----

FlightViewWindow::FlightViewWindow(FlightViewModel& model, QWidget* parent) : QWidget(parent), model_(model) {
  setWindowTitle(QStringLiteral("navsim — vue de vol"));
  setToolTip(QStringLiteral("La vue de vol : le plan et la trajectoire, et les courbes du vol en fonction du "
                            "temps (touche F3 dans la fenêtre principale)."));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(4, 4, 4, 4);
  auto* top = new QHBoxLayout;
  // This sample text only sets the line's fixed size: five digits of time, two of leg, three of
  // run.
  position_ = new TextLine(QStringLiteral("t = 00000.0 s, étape 00, vol 000"), this);
  position_->setObjectName(QStringLiteral("position"));
  position_->setToolTip(QStringLiteral("L'instant montré : temps de session, étape en cours."));
  top->addWidget(position_, 1);
  follow_ = new QPushButton(QStringLiteral("suivre"), this);
  follow_->setObjectName(QStringLiteral("suivre"));
  follow_->setToolTip(QStringLiteral("Montre à nouveau le dernier instant du vol, au fil des cycles."));
  // Refreshes at once instead of waiting up to kRefreshMs for the timer, so the redraw comes with
  // the click.
  connect(follow_, &QPushButton::clicked, this, [this] {
    model_.followLatest();
    refresh();
  });
  top->addWidget(follow_);
  compare_ = new QPushButton(QStringLiteral("comparer…"), this);
  compare_->setObjectName(QStringLiteral("comparer"));
  compare_->setToolTip(QStringLiteral("Ouvre un second vol (journal de session ou table de télémétrie CSV) et le "
                                      "trace en tirets par-dessus celui-ci, les deux comptés depuis leur début, "
                                      "avec leurs écarts."));
  connect(compare_, &QPushButton::clicked, this, [this] {
    const QString path = QFileDialog::getOpenFileName(
        this, QStringLiteral("Vol à comparer"), QString(),
        QStringLiteral("Journaux et télémétrie (*%1 *.csv);;Tous les fichiers (*)").arg(kJournalExtension));
    // A cancelled dialog gives an empty path and changes nothing.
    if (!path.isEmpty()) compareWith(path);
  });
  top->addWidget(compare_);
  removeOverlay_ = new QPushButton(QStringLiteral("retirer"), this);
  removeOverlay_->setObjectName(QStringLiteral("retirer"));
  removeOverlay_->setToolTip(QStringLiteral("Retire le vol comparé de la vue, avec ses écarts."));
  // Enabled by compareWith, on success or failure alike; removeOverlay disables it again.
  removeOverlay_->setEnabled(false);
  connect(removeOverlay_, &QPushButton::clicked, this, &FlightViewWindow::removeOverlay);
  top->addWidget(removeOverlay_);
  auto* save = new QPushButton(QStringLiteral("enregistrer l'image…"), this);
  save->setObjectName(QStringLiteral("enregistrer"));
  save->setToolTip(QStringLiteral("Enregistre la vue telle qu'elle est (le plan et les courbes) en image PNG ou SVG, "
                                  "selon l'extension du nom donné."));
  connect(save, &QPushButton::clicked, this, &FlightViewWindow::saveImage);
  top->addWidget(save);
  auto* shown = new QToolButton(this);
  shown->setObjectName(QStringLiteral("courbes"));
  shown->setText(QStringLiteral("courbes"));
  shown->setToolTip(QStringLiteral("Les courbes montrées : décocher celles qui ne servent pas donne la place aux "
                                   "autres (chacune garde une hauteur lisible)."));
  shown->setPopupMode(QToolButton::InstantPopup);
  auto* menu = new QMenu(shown);
  const QStringList titles = FlightFigure::graphTitles();
  for (int i = 0; i < titles.size(); ++i) {
    QAction* a = menu->addAction(titles[i]);
    a->setCheckable(true);
    a->setChecked(true);
    a->setObjectName(QStringLiteral("courbe%1").arg(i + 1));
    // The action's index i is its graph's index in graphTitles order, which showGraph expects.
    connect(a, &QAction::toggled, this, [this, menu, i](bool on) {
      figure_->showGraph(static_cast<size_t>(i), on);
      // One graph at least stays: its box cannot be unticked.
      int checked = 0;
      for (QAction* b : menu->actions()) checked += b->isChecked();
      // With one box ticked, that box is disabled while every unticked box stays enabled; with two
      // or more ticked, every box is enabled. Example: unticking the last but one leaves checked =
      // 1, so only the remaining ticked box is greyed.
      for (QAction* b : menu->actions()) b->setEnabled(checked > 1 || !b->isChecked());
    });
  }
  shown->setMenu(menu);
  top->addWidget(shown);
  auto* editPlan = new QPushButton(QStringLiteral("éditer le plan"), this);
  editPlan->setObjectName(QStringLiteral("editerPlan"));
  editPlan->setToolTip(QStringLiteral("Ouvre l'éditeur du plan de vol (touche F11 dans la fenêtre principale)."));
  connect(editPlan, &QPushButton::clicked, this, &FlightViewWindow::editPlanRequested);
  top->addWidget(editPlan);
  outer->addLayout(top);
  comparison_ = new QLabel(this);
  comparison_->setObjectName(QStringLiteral("comparaison"));
  comparison_->setToolTip(QStringLiteral("Le vol comparé, en tirets, et ses écarts avec ce vol sur leur temps commun "
                                         "(depuis le début de chacun) : altitude et position horizontale (nord, est), "
                                         "moyenne quadratique et plus grand écart ; ergols restants (comburant et "
                                         "carburant) à la fin de chacun, le comparé moins ce vol."));
  comparison_->setWordWrap(true);
  comparison_->hide();
  outer->addWidget(comparison_);

  figure_ = new FlightFigure(model_, this);
  figure_->keepGraphsReadable(kReadableGraphHeight);
  // A signal-to-signal connection: a time chosen in the figure is emitted again by the window.
  connect(figure_, &FlightFigure::timeChosen, this, &FlightViewWindow::timeChosen);
  outer->addWidget(figure_, 1);
  resize(1300, 800);

  poll_.setInterval(kRefreshMs);
  // Nothing to draw while the window is hidden; showing it refreshes it.
  connect(&poll_, &QTimer::timeout, this, [this] {
    if (isVisible()) refresh();
  });
  poll_.start();
}

void FlightViewWindow::refresh() {
  // Runs before figure_->refresh, so whatever it hands the model is seen in this same refresh.
  if (beforeRefresh) beforeRefresh();
  const FlightFigure::Changes changes = figure_->refresh();
  // The comparison figures depend on the samples and the position line on the cursor; each is
  // recomputed only when the figure reports that kind of change.
  if (changes.samples) showComparison();
  if (changes.cursor) showPosition();
}

bool FlightViewWindow::compareWith(const QString& path) {
  std::vector<ViewSample> samples;
  std::string problem = readComparedFlight(path.toStdString(), samples);
  // A readable file with no cycle counts as a failure, since an empty vector given to setOverlay
  // removes the overlay.
  if (problem.empty() && samples.empty()) problem = "aucun cycle de vol";
  // On failure the figure keeps the overlay it had; showComparison puts the problem on the first
  // line and, when an overlay is still laid, its comparison on the next.
  if (!problem.empty()) {
    overlayProblem_ = QStringLiteral("comparer : %1 ne donne pas de vol (%2)")
                          .arg(QFileInfo(path).fileName(), QString::fromStdString(problem));
    removeOverlay_->setEnabled(true);  // which takes the message away too
    showComparison();
    return false;
  }
  figure_->setOverlay(std::move(samples));
  overlayName_ = QFileInfo(path).fileName();
  // A successful comparison clears an earlier problem message before refresh draws the new
  // overlay.
  overlayProblem_.clear();
  removeOverlay_->setEnabled(true);
  refresh();
  return true;
}

void FlightViewWindow::removeOverlay() {
  // An empty vector removes the overlay from the figure.
  figure_->setOverlay({});
  overlayName_.clear();
  overlayProblem_.clear();
  removeOverlay_->setEnabled(false);
  refresh();
}

void FlightViewWindow::showComparison() {
  nav::FpFlagsGuard keepFlags;
  QString text = overlayProblem_;
  if (!overlay().empty()) {
    if (!text.isEmpty()) text += QStringLiteral("\n");
    text += QStringLiteral("vol comparé (tirets) : %1").arg(overlayName_);
    // Without a result from compareFlights the label says there is no flight here to compare yet.
    if (const auto c = compareFlights(model_.samples(), overlay())) {
      const auto m = [this](double v) { return number(v); };
      QString propellant = m(c->propellantDifference);
      // The difference is shown signed: 12.5 reads "+12.5" and -3 reads "-3.0" (with '.' as
      // separator); a value formatted with a leading minus keeps it.
      if (!propellant.startsWith(QLatin1Char('-'))) propellant.prepend(QLatin1Char('+'));
      text += QStringLiteral(" — sur %1 s communes : altitude écart moyen quadratique %2 m, max %3 m ; position "
                             "horizontale écart moyen quadratique %4 m, max %5 m ; ergols restants à la fin %6 kg")
                  .arg(m(c->commonTime), m(c->altitudeRms), m(c->altitudeMax), m(c->horizontalRms),
                       m(c->horizontalMax), propellant);
    } else {
      text += QStringLiteral(" — pas encore de vol ici à comparer");
    }
  }
  comparison_->setText(text);
  comparison_->setVisible(!text.isEmpty());
}

void FlightViewWindow::showPosition() {
  nav::FpFlagsGuard keepFlags;
  const ViewSample* s = model_.atCursor();
  // Runs count from zero and are shown from one: run 0 reads "vol 1". Without a sample at the
  // cursor the line says there is no flight.
  position_->setText(s ? QStringLiteral("t = %1 s, étape %2, vol %3")
                             .arg(number(s->time))
                             .arg(s->sample.leg)
                             .arg(s->run + 1)
                       : QStringLiteral("aucun vol"));
  // The follow button is enabled only while the view is not following the latest cycle.
  follow_->setEnabled(!model_.following());
}

void FlightViewWindow::setFollowsReplay(bool on) { follow_->setVisible(!on); }

void FlightViewWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The timer refreshes nothing while the window is hidden, so showing it refreshes here;
  // otherwise a window shown again would keep its old content until the next tick.
  refresh();
}

QString FlightViewWindow::number(double v) const {
  // QString::number formats independently of the locale, so '.' is always the character replaced:
  // 1234.56 with ',' gives "1234,6".
  return QString::number(v, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(decimalSeparator_));
}

QString FlightViewWindow::caption() const {
  nav::FpFlagsGuard keepFlags;
  const std::optional<TimeSpan>& span = model_.span();
  // Takes the position line's current text, so the caption names the moment last shown, e.g.
  // "session en cours — t = 12.0 s, étape 2, vol 1 — tout le vol".
  return QStringLiteral("%1 — %2 — %3")
      .arg(sessionName_, position_->text(),
           span ? QStringLiteral("de t = %1 s à t = %2 s").arg(number(span->from), number(span->to))
                : QStringLiteral("tout le vol"));
}

std::optional<std::string> FlightViewWindow::saveView(const std::string& path) {
  // The window title names an SVG; the caption goes above the figure.
  return saveWidgetPicture(*figure_, path, windowTitle(), caption());
}

void FlightViewWindow::saveImage() {
  QString name = askImageFile ? askImageFile()
                              : QFileDialog::getSaveFileName(this, QStringLiteral("Enregistrer l'image de la vue"),
                                                             QStringLiteral("vue-de-vol.png"),
                                                             QStringLiteral("Images (*.png *.svg)"));
  if (name.isEmpty()) return;
  // A name without an extension gets ".png", since saveWidgetPicture picks the format by the
  // extension: "vue" is saved as "vue.png".
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".png");
  if (const std::optional<std::string> error = saveView(name.toStdString()))
    nav::showErrorBox(this, "Impossible d'enregistrer l'image '" + name.toStdString() + "' : " + *error);
}

void flyJournalInto(const Journal& journal, FlightViewModel& model) {
  // The replay flies the journal through this form, with a NullCanvas and a NullBoard passed where
  // it needs a canvas and a board.
  auto form = std::make_unique<TForm1>();
  nav::NullCanvas canvas;
  NullBoard board;
  ReplayHost host(canvas, board, nullptr);
  SessionReplay replay(journal, *form, host);
  // The model is the form's observer only during toEnd, which flies the whole journal; the
  // observer is cleared before the form is freed at return.
  form->observer = &model;
  replay.toEnd();
  form->observer = nullptr;
  form->trajectoire.close();
}

std::string readComparedFlight(const std::string& path, std::vector<ViewSample>& samples) {
  samples.clear();
  {
    // A journal starts with its magic word; anything else is read as telemetry.
    std::ifstream in(path, std::ios::binary);
    // Reads exactly as many bytes as the magic word: a file that cannot be opened, a file shorter
    // than the word or one with other leading bytes is read as telemetry, which reports its own
    // problem.
    std::string start(std::strlen(kJournalMagic), '\0');
    if (!in || !in.read(start.data(), static_cast<std::streamsize>(start.size())) || start != kJournalMagic)
      return readTelemetryFlight(path, samples);
  }
  // The stream opened above is closed at the end of its block before readJournal reads the file
  // again.
  Journal journal;
  std::string error;
  if (!readJournal(path, journal, error)) return error;
  // The presses write their files (the plan, the engine files, the logs)
  // where they fly: a folder of their own, not the user's.
  const nav::ScratchFolder scratch("navsim-compare");
  // The scratch folder lives until return, so the whole replay flies while it exists; a folder
  // that cannot be made stops the comparison with that reason.
  if (!scratch.ok()) return "no scratch folder: " + scratch.error();
  FlightViewModel model;
  nav::FpFlagsGuard keepFlags;
  flyJournalInto(journal, model);
  // Only the samples leave: the model, the journal and the scratch folder end with this function.
  samples = model.samples();
  return {};
}

}  // namespace navsim
