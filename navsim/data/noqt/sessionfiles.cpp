// A build without the toolkit writes no track file and no plot.

#include "navsim/data/sessionfiles.h"

namespace navsim {

namespace {
bool unsupported(std::string& error) {
  error = "not supported by this build";
  return false;
}
}  // namespace

bool writeGpx(const FlightSession&, const std::string&, std::string& error) { return unsupported(error); }
bool writeKml(const FlightSession&, const std::string&, std::string& error) { return unsupported(error); }
bool writePlot(const FlightSession&, const std::string&, std::string& error) { return unsupported(error); }

}  // namespace navsim
