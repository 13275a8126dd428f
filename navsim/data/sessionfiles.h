#pragma once
// The writers of the session files: the track files (qt/trackfiles.cpp) and
// the plot (qt/flightplot.cpp). A build without the toolkit has none of them
// (noqt/sessionfiles.cpp): each then refuses with a reason.

#include <string>

namespace navsim {

struct FlightSession;

bool writeGpx(const FlightSession& session, const std::string& path, std::string& error);
bool writeKml(const FlightSession& session, const std::string& path, std::string& error);
// PNG or SVG, by the extension.
bool writePlot(const FlightSession& session, const std::string& path, std::string& error);

}  // namespace navsim
