#pragma once
// The session's flown path as files that map programs read: GPX 1.1 (a track
// per run) and KML 2.2 (a folder per run, its path in the map's speed colours
// at absolute altitude, and the flight plan's waypoints). Both are written
// with an XML writer and replace the previous file atomically.

#include <string>

#include "navsim/data/flightdata.h"
#include "navsim/data/sessionfiles.h"

namespace navsim {

// writeGpx and writeKml are declared in sessionfiles.h, beside the plot's
// writer, for the table of outputs.

}  // namespace navsim
