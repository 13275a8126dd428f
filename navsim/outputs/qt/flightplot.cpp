/*
 * Writes the --plot picture: the flight view's figure drawn off-screen into a PNG or SVG file,
 * with a caption above it. caption names each run by number, kind and the time of its last sample,
 * then adds a fixed legend in French. writePlot refuses a session that has no view, because the
 * figure is drawn from it.
 */
#include "navsim/outputs/qt/flightplot.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <string>

#include "navsim/outputs/flightdata.h"
#include "navsim/flightview/flightview.h"
#include "navsim/outputs/qt/sessionfiles.h"
#include "navsim/flightview/qt/flightfigure.h"
#include "common/qt/qtsupport.h"

namespace navsim {

namespace {

// The line above the figure: the runs, then how to read it.
QString caption(const FlightSession& session) {
  // Two runs, start ending at 12.4 s and manual at 3 s, give "1. start, 12.4 s ; 2. manual, 3.0
  // s". A run with no samples shows 0.0 s, and no runs give "aucun vol".
  QStringList runs;
  for (size_t i = 0; i < session.runs.size(); ++i) {
    const FlightSession::RunTrack& run = session.runs[i];
    const double end = run.points.empty() ? 0 : run.points.back().t;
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

bool writePlot(const FlightSession& session, const std::string& path, std::string& error) {
  if (!session.view) {
    error = "no flight to draw";
    return false;
  }
  // The toolkit needs an application object before any drawing, and QuietQt is held while
  // saveFigure runs.
  nav::ensureOffscreenApplication();
  nav::QuietQt quiet;
  // Drawn at the view's full duration, at the fixed kPlotWidth by kPlotHeight size.
  const std::optional<std::string> problem = saveFigure(*session.view, session.view->duration(), std::nullopt,
                                                        QSize(kPlotWidth, kPlotHeight), caption(session), path);
  // saveFigure's message becomes the error; an empty result means the file was written.
  if (problem) error = *problem;
  return !problem;
}

}  // namespace navsim
