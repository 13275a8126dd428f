#pragma once
// The session files that need the toolkit: the track files (trackfiles.cpp:
// GPX 1.1, a track per run, and KML 2.2, a folder per run in the map's speed
// colours with the plan's waypoints) and the plot (flightplot.cpp). The
// program calls registerQtOutputs at its start to give the table of outputs
// these writers; a program that never does (navsim-case) refuses them as not
// supported by this build.

#include <string>

namespace navsim {

struct FlightSession;

bool writeGpx(const FlightSession& session, const std::string& path, std::string& error);
bool writeKml(const FlightSession& session, const std::string& path, std::string& error);
// PNG or SVG, by the extension.
bool writePlot(const FlightSession& session, const std::string& path, std::string& error);

// Registers the writers above with the table of outputs (outputs.h).
void registerQtOutputs();

}  // namespace navsim
