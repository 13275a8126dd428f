/*
 * Checks command-line values for the data outputs. Each option name picks its slot in DataOptions,
 * and for the track the lower-cased extension picks it. Empty values, wrong extensions, malformed
 * HOST:PORT targets and slots already filled are refused with a message.
 */
#include "common/dataoptions.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

namespace nav {

namespace {

std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

}  // namespace

bool splitHostPort(std::string_view target, std::string& host, std::string& port) {
  // The last colon splits, so "[::1]:80" splits before 80; a colon in first place means an empty
  // host and fails.
  const size_t colon = target.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = target.substr(0, colon);
  std::string_view p = target.substr(colon + 1);
  // Brackets around an IPv6 host are dropped, so "[::1]:8080" gives host ::1.
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  unsigned number = 0;
  const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), number);
  // from_chars must consume the whole port and give 1 to 65535, so "80x", "0" and "70000" all
  // fail.
  if (h.empty() || p.empty() || ec != std::errc() || end != p.data() + p.size() || number < 1 || number > 65535)
    return false;
  host = h;
  port = p;
  return true;
}

std::optional<std::string> setDataOption(std::string_view name, const std::string& value, DataOptions& o) {
  const std::string option = "--" + std::string(name);
  if (value.empty()) return "missing value after " + option;
  const std::string ext = lowerExtension(value);
  std::optional<std::string>* slot = nullptr;
  if (name == "telemetry") {
    slot = &o.telemetry;
  } else if (name == "track") {
    if (ext == ".kml") {
      slot = &o.kml;
    } else if (ext == ".gpx") {
      slot = &o.gpx;
    } else {
      return "the track must be a .kml or .gpx file: '" + value + "'";
    }
  } else if (name == "plot") {
    if (ext != ".png" && ext != ".svg") return "the plot must be a .png or .svg file: '" + value + "'";
    slot = &o.plot;
  } else if (name == "nmea") {
    std::string host, port;
    // The split parts are only a check here: the value is stored whole.
    if (!splitHostPort(value, host, port)) return "--nmea takes HOST:PORT, not '" + value + "'";
    slot = &o.nmea;
  } else {
    return "unknown option '" + option + "'";
  }
  // .kml and .gpx fill separate slots, so one track of each is accepted; a repeat names its
  // extension, as in "--track .kml given twice".
  if (slot->has_value()) return option + (name == "track" ? " " + ext : std::string()) + " given twice";
  *slot = value;
  return std::nullopt;
}

}  // namespace nav
