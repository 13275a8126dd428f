#pragma once
// The session's flown path as files that map programs read: GPX 1.1 (a track
// per run) and KML 2.2 (a folder per run, its path in the map's speed colours
// at absolute altitude, and the flight plan's waypoints). Both are written
// with an XML writer and replace the previous file atomically.

#include <string>

#include "navsim/core/flightdata.h"

namespace navsim {

bool writeGpx(const FlightSession& session, const std::string& path, std::string& error);
bool writeKml(const FlightSession& session, const std::string& path, std::string& error);

// The writers of the track files and the plot, for FlightData.
SessionWriters sessionWriters();

}  // namespace navsim
