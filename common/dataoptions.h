#pragma once
// The command-line options of navsim's flight data outputs; navmap reads the
// telemetry file back with the same option.

#include <optional>
#include <string>
#include <string_view>

namespace nav {

// The command-line options of the flight data outputs.
struct DataOptions {
  std::optional<std::string> telemetry;  // --telemetry FILE.csv
  std::optional<std::string> kml;        // --track FILE.kml
  std::optional<std::string> gpx;        // --track FILE.gpx
  std::optional<std::string> plot;       // --plot FILE.png or FILE.svg
  std::optional<std::string> nmea;       // --nmea HOST:PORT
  bool any() const { return telemetry || kml || gpx || plot || nmea; }
};

// The option names of the outputs above, as the command line spells them
// without "--": each is given with one value, "track" once per extension.
inline constexpr const char* kDataOptionNames[] = {"telemetry", "track", "plot", "nmea"};

// Checks the value of one of those options (`name` without "--") and stores
// it in `o`. The cause when it is refused: an empty value, a track that is not
// .kml or .gpx, a plot that is not .png or .svg, a target that is not
// HOST:PORT, the same output given twice.
std::optional<std::string> setDataOption(std::string_view name, const std::string& value, DataOptions& o);

// Splits "HOST:PORT" ("[v6]:PORT" too); false when it is malformed.
bool splitHostPort(std::string_view target, std::string& host, std::string& port);

}  // namespace nav
