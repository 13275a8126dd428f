/*
 * Gives the table of outputs its toolkit writers: the KML and GPX tracks, and the plot.
 */
#include "navsim/outputs/qt/sessionfiles.h"

#include "navsim/outputs/outputs.h"

namespace navsim {

void registerQtOutputs() {
  registerSessionWriter("track", ".kml", writeKml);
  registerSessionWriter("track", ".gpx", writeGpx);
  registerSessionWriter("plot", ".png", writePlot);
}

}  // namespace navsim
