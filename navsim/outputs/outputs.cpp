/*
 * Holds the table of outputs and the functions that read it: turning command-line values into
 * DataOptions, finding a row's value and giving session rows their writers. It also checks that no
 * output or input collides with another or with the program's own files. The table is not const
 * because registerSessionWriter fills its writers at start-up. outputFormats then hands out a
 * read-only span of that same array, so a DataOptions made afterwards sees the writers. Several
 * rows may share one option, one per file kind; setDataOption picks among them by the value's
 * extension.
 */
#include "navsim/outputs/outputs.h"

#include "common/printable.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>

#include <sys/stat.h>


namespace navsim {

namespace {

// The outputs, in the order they are opened, written after a run and warned
// about. The session files' writers need the toolkit: its library registers
// them (registerSessionWriter), and a program without it leaves them out.
OutputFormat kOutputFormats[] = {
    {.option = "telemetry", .extensions = ".csv", .kind = OutputKind::Rows, .what = "telemetry file",
     .value = "FILE.csv", .help = "write one row per cycle of every run to FILE.csv",
     .header = nav::telemetryHeader, .row = nav::appendTelemetryRow},
    {.option = "track", .extensions = ".kml", .kind = OutputKind::SessionFile, .what = "track file",
     .value = "FILE", .help = "write the flown track to FILE.kml or FILE.gpx; give it once for each"},
    {.option = "track", .extensions = ".gpx", .kind = OutputKind::SessionFile, .what = "track file"},
    {.option = "plot", .extensions = ".png .svg", .kind = OutputKind::SessionFile, .what = "plot",
     .value = "FILE.png|FILE.svg", .help = "draw the session's flight view (plan and graphs) after each run",
     .drawsFigure = true},
    {.option = "nmea", .extensions = nullptr, .kind = OutputKind::NmeaStream, .what = "NMEA target",
     .value = "HOST:PORT", .help = "send the position as NMEA sentences over UDP every simulated second"},
};

// Only the last extension, lowered: "Out.KML" gives ".kml", "a.tar.gz" gives ".gz", and no
// extension gives "". The unsigned char cast keeps tolower defined for bytes above 127.
std::string lowerExtension(const std::string& path) {
  std::string ext = std::filesystem::path(path).extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext;
}

// Whether `ext` is one of the space-separated kinds of `list`.
bool takes(const char* list, const std::string& ext) {
  // Each space-separated token is compared whole. For ".png .svg" and ".svg", the first token
  // fails, ".png " is cut off, and ".svg" matches; ".sv" never matches.
  std::string_view rest = list;
  while (!rest.empty()) {
    const size_t space = rest.find(' ');
    if (rest.substr(0, space) == ext) return true;
    if (space == std::string_view::npos) break;
    rest.remove_prefix(space + 1);
  }
  return false;
}

// ".kml or .gpx", ".png or .svg": the kinds an option takes, over all its rows.
std::string kindsOf(std::span<const OutputFormat> formats, std::string_view option) {
  // Rows with null extensions add nothing, so an option without file kinds yields an empty text.
  std::vector<std::string> kinds;
  for (const OutputFormat& f : formats) {
    if (option != f.option || !f.extensions) continue;
    std::string_view rest = f.extensions;
    while (!rest.empty()) {
      const size_t space = rest.find(' ');
      kinds.emplace_back(rest.substr(0, space));
      if (space == std::string_view::npos) break;
      rest.remove_prefix(space + 1);
    }
  }
  std::string text;
  for (size_t i = 0; i < kinds.size(); ++i) text += (i == 0 ? "" : " or ") + kinds[i];
  return text;
}

}  // namespace

// Includes the session rows whose writer has not been registered.
std::span<const OutputFormat> outputFormats() { return kOutputFormats; }

// Sets the writer on every session row of the option that lists the extension, so ".png" reaches
// the ".png .svg" row. A call that matches no row changes nothing, and a later call for the same
// row replaces the writer.
void registerSessionWriter(std::string_view option, std::string_view extension, SessionWriter writer) {
  for (OutputFormat& f : kOutputFormats)
    if (option == f.option && f.kind == OutputKind::SessionFile && takes(f.extensions, std::string(extension)))
      f.writeSession = writer;
}

bool DataOptions::any() const {
  return std::any_of(paths.begin(), paths.end(), [](const auto& p) { return p.has_value(); });
}

// Returns the first matching row's value. With an empty extension that is the option's first row,
// e.g. the .kml row for "track". The static empty optional lets a miss return a reference that
// stays valid.
const std::optional<std::string>& DataOptions::path(std::string_view option, std::string_view extension) const {
  static const std::optional<std::string> none;
  for (size_t i = 0; i < formats.size(); ++i)
    if (option == formats[i].option &&
        (extension.empty() || (formats[i].extensions && takes(formats[i].extensions, std::string(extension)))))
      return paths[i];
  return none;
}

// Keeps each name at its first appearance, so the five rows of the default table give four names.
std::vector<std::string> dataOptionNames(std::span<const OutputFormat> formats) {
  std::vector<std::string> names;
  for (const OutputFormat& f : formats)
    if (std::find(names.begin(), names.end(), f.option) == names.end()) names.emplace_back(f.option);
  return names;
}

// Splits at the last colon, so "[::1]:10110" gives host "::1" and port "10110". ":80" (colon at 0)
// and "host:" (empty port) are refused.
bool splitHostPort(std::string_view target, std::string& host, std::string& port) {
  const size_t colon = target.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = target.substr(0, colon);
  std::string_view p = target.substr(colon + 1);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  unsigned number = 0;
  const auto [end, ec] = std::from_chars(p.data(), p.data() + p.size(), number);
  // The port must be digits only, from 1 to 65535. "0", "99999" and "+5" are refused, and so is a
  // number too large for unsigned, which from_chars reports as out of range.
  if (h.empty() || p.empty() || ec != std::errc() || end != p.data() + p.size() || number < 1 || number > 65535)
    return false;
  host = h;
  port = p;
  return true;
}

std::optional<std::string> setDataOption(std::string_view name, const std::string& value, DataOptions& o) {
  // Counting the option's rows tells an unknown option from a known one and decides whether "given
  // twice" names the extension.
  const std::string option = "--" + std::string(name);
  int rows = 0;
  for (const OutputFormat& f : o.formats) rows += name == f.option;
  if (rows == 0) return "unknown option '" + option + "'";
  if (value.empty()) return "missing value after " + option;
  const std::string ext = lowerExtension(value);
  for (size_t i = 0; i < o.formats.size(); ++i) {
    const OutputFormat& f = o.formats[i];
    // A row with null extensions (the NMEA target) takes any value, which must then split as
    // HOST:PORT. A file row takes only values whose lowered extension it lists.
    if (name != f.option || (f.extensions && !takes(f.extensions, ext))) continue;
    if (f.kind == OutputKind::NmeaStream) {
      std::string host, port;
      if (!splitHostPort(value, host, port)) return option + " takes HOST:PORT, not '" + value + "'";
    }
    // A second --track b.gpx gives "--track .gpx given twice"; a second value for a one-row option
    // omits the extension.
    if (o.paths[i]) return option + (rows > 1 ? " " + ext : std::string()) + " given twice";
    o.paths[i] = value;
    return std::nullopt;
  }
  // Reached when no row of the option takes the extension, e.g. "the plot must be a .png or .svg
  // file: 'x.jpg'".
  return "the " + std::string(name) + " must be a " + kindsOf(o.formats, name) + " file: '" + value + "'";
}

// Relative names in the working folder; the third field marks those the runs write. The engine
// files mot1.txt to mot8.txt are added by the loop.
std::vector<OwnFile> ownFiles() {
  std::vector<OwnFile> files = {
      {"cheminspatial.txt", "the flight plan", true},
      {"Table1.txt", "the flight plan's export"},
      {"monde4.bmp", "navmap's world map"},
      {"carte.txt", "the position file", true},
      {"trajectoire.txt", "the trajectory log", true},
  };
  for (int i = 1; i <= 8; ++i) files.push_back({"mot" + std::to_string(i) + ".txt", "an engine command file", true});
  return files;
}

bool sameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  // When both paths exist, device and inode decide, so hard links and symbolic links to one file
  // compare equal. When only one exists, they differ.
  const bool hasA = ::stat(a.c_str(), &sa) == 0, hasB = ::stat(b.c_str(), &sb) == 0;
  if (hasA && hasB) return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  if (hasA != hasB) return false;
  namespace fs = std::filesystem;
  // When neither exists, the normalised absolute paths are compared, and an error on either side
  // counts as different.
  std::error_code ea, eb;
  const fs::path na = fs::weakly_canonical(fs::absolute(a, ea), ea);
  const fs::path nb = fs::weakly_canonical(fs::absolute(b, eb), eb);
  return !ea && !eb && na == nb;
}

namespace {

bool isCharacterDevice(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

std::string named(const NamedFile& f) { return "--" + f.option + " '" + f.path + "'"; }

}  // namespace

// The first problem wins. Each output is checked against the own files first, then against the
// outputs before it. A character device skips only the second check.
std::optional<std::string> checkOutputFiles(const std::vector<NamedFile>& outputs, const std::vector<OwnFile>& own) {
  for (size_t i = 0; i < outputs.size(); ++i) {
    for (const OwnFile& o : own)
      if (sameFile(outputs[i].path, o.path))
        return named(outputs[i]) + " names " + o.what + " '" + o.path + "'; give the output another file";
    if (isCharacterDevice(outputs[i].path)) continue;
    for (size_t j = 0; j < i; ++j)
      if (sameFile(outputs[j].path, outputs[i].path))
        return named(outputs[j]) + " and " + named(outputs[i]) + " name the same file; give each output its own";
  }
  return std::nullopt;
}

// Only own files that the runs write count; reading one they never write passes.
std::optional<std::string> checkInputFiles(const std::vector<OwnFile>& inputs, const std::vector<OwnFile>& own) {
  for (const OwnFile& in : inputs)
    for (const OwnFile& o : own)
      if (o.written && sameFile(in.path, o.path))
        return "'" + nav::printable(in.path) + "' is " + in.what + " and " + o.what +
               ", which the runs write: it would be overwritten; give another file";
  return std::nullopt;
}

// Keeps table order and leaves out the NMEA rows, whose value is a target, not a path.
std::vector<NamedFile> outputFiles(const DataOptions& o) {
  std::vector<NamedFile> files;
  for (size_t i = 0; i < o.formats.size(); ++i)
    if (o.paths[i] && o.formats[i].kind != OutputKind::NmeaStream) files.push_back({o.formats[i].option, *o.paths[i]});
  return files;
}

}  // namespace navsim
