/*
 * Draws the session's flight figure into a picture file, making an off-screen application object
 * first when the program has none. writePlot refuses a session without a view. Otherwise it hands
 * saveFigure the view, its whole duration, a fixed size and a caption naming each run, and copies
 * any problem saveFigure returns into the error text.
 */
#include "navsim/data/qt/flightplot.h"

#include <QApplication>
#include <QSize>
#include <QString>
#include <QStringList>
#include <clocale>
#include <optional>
#include <string>

#include "navsim/data/flightdata.h"
#include "navsim/data/flightview.h"
#include "navsim/data/sessionfiles.h"
#include "navsim/view/flightfigure.h"

namespace navsim {

namespace {

// The line above the figure: the runs, then how to read it.
QString caption(const FlightSession& session) {
  QStringList runs;
  for (size_t i = 0; i < session.runs.size(); ++i) {
    const FlightSession::RunTrack& run = session.runs[i];
    // A run without points is shown as ending at 0 s.
    const double end = run.points.empty() ? 0 : run.points.back().t;
    // Runs are numbered from 1. For example, a second run of kind "start" whose last point is at
    // 12.34 s reads "2. start, 12.3 s".
    runs << QStringLiteral("%1. %2, %3 s").arg(i + 1).arg(QString::fromStdString(run.kind)).arg(end, 0, 'f', 1);
  }
  return QStringLiteral("vol navsim : ") + (runs.isEmpty() ? QStringLiteral("aucun vol") : runs.join(QStringLiteral(" ; "))) +
         QStringLiteral(
             "\nÀ gauche, le plan vu de dessus, nord en haut, un mètre de même longueur sur les deux axes : les points "
             "de passage, les cercles de capture des étapes qui finissent sur une distance, la trajectoire dans les "
             "couleurs de vitesse de la carte et le véhicule à la fin. À droite, en fonction du temps de session : "
             "tirets gris où une étape finit, trait noir où un vol commence, en rouge la fin de la session.");
}

}  // namespace

void ensurePlotApplication() {
  // Returns at once when the program already has a QApplication, such as the window's.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  // Without a window there may be no display either.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The locale is copied before the application object is made and restored after it, so number
  // formatting in the C library stays as it was.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // Static, because the application object keeps references to argc and argv for as long as it
  // lives.
  static int argc = 1;
  static char name[] = "navsim";
  static char* argv[] = {name, nullptr};
  QuietQt quiet;
  new QApplication(argc, argv);  // lives as long as the program
  std::setlocale(LC_ALL, saved.c_str());
}

bool writePlot(const FlightSession& session, const std::string& path, std::string& error) {
  if (!session.view) {
    error = "no flight to draw";
    return false;
  }
  ensurePlotApplication();
  // Qt's messages are dropped for the whole drawing and saving, not only while the application
  // object is made.
  QuietQt quiet;
  const std::optional<std::string> problem = saveFigure(*session.view, session.view->duration(), std::nullopt,
                                                        QSize(kPlotWidth, kPlotHeight), caption(session), path);
  if (problem) error = *problem;
  return !problem;
}

}  // namespace navsim
