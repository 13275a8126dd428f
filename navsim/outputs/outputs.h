#pragma once
// The flight data outputs, one row each: the option that asks for it, the
// file kind it writes, how it takes the flight, and its writer. The command
// line, the checks and FlightData all go through this table, so a new output
// format is one row here and its writer.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/telemetry.h"

namespace navsim {

struct FlightSession;

// How an output takes the flight.
enum class OutputKind {
  Rows,         // a header, then a row per cycle, written as the run flies
  SessionFile,  // the whole session, written again after every run
  NmeaStream,   // NMEA sentences over UDP to HOST:PORT, once a simulated second
};

using SessionWriter = bool (*)(const FlightSession& session, const std::string& path, std::string& error);

struct OutputFormat {
  const char* option;      // the command-line option, without "--"
  const char* extensions;  // the file kinds it takes, lower case, separated by
                           // spaces (".png .svg"); null: HOST:PORT
  OutputKind kind;
  const char* what;  // in messages: "telemetry file", "track file", "plot"
  // For --help, on the first row of an option: the value's name and one line.
  const char* value = nullptr;
  const char* help = nullptr;
  // Rows: the header and one cycle's row.
  std::string (*header)() = nullptr;
  void (*row)(std::string& out, const nav::FlightSample& s) = nullptr;
  // SessionFile: writes the session to `path`; false with a reason. Null
  // until a library registers it: the output is then refused as not
  // supported by this build.
  SessionWriter writeSession = nullptr;
  // SessionFile: draws the flight's figure, which takes the session as the
  // flight view keeps it (FlightSession::view).
  bool drawsFigure = false;
};

// The outputs this program has, in the order they are opened and written.
std::span<const OutputFormat> outputFormats();

// Gives the session-file row of `option` that takes `extension` its writer
// (the toolkit's library does, at the program's start).
void registerSessionWriter(std::string_view option, std::string_view extension, SessionWriter writer);

// The outputs asked for: a path (or HOST:PORT) for each row of `formats`
// that was given.
struct DataOptions {
  std::span<const OutputFormat> formats = outputFormats();
  std::vector<std::optional<std::string>> paths = std::vector<std::optional<std::string>>(formats.size());

  bool any() const;
  // The value given for the row of `option` that takes `extension` (the
  // option's only row when `extension` is empty).
  const std::optional<std::string>& path(std::string_view option, std::string_view extension = {}) const;
};

// The option names of the table, each once, in table order.
std::vector<std::string> dataOptionNames(std::span<const OutputFormat> formats = outputFormats());

// Checks the value of one of those options (`name` without "--") and stores
// it in `o`. The cause when it is refused: an empty value, a file of a kind
// the option does not write, a target that is not HOST:PORT, the same output
// given twice.
std::optional<std::string> setDataOption(std::string_view name, const std::string& value, DataOptions& o);

// A file named on the command line: the option (without "--") and the path,
// with what it is in messages.
struct NamedFile {
  std::string option;  // "telemetry", "track", "snapshot", "journal"
  std::string path;
};

// The files of the working folder that the program itself reads or writes
// (the plan, its export, the world map, the position file, the trajectory
// log, the engine files), each with what it is.
struct OwnFile {
  std::string path;
  std::string what;     // "the flight plan"
  bool written = false;  // the runs and presses write it (the plan "conversion" makes, the engine files, ...)
};
std::vector<OwnFile> ownFiles();

// The cause of a usage error when an input of the session (the cursor file,
// the journal replayed: `inputs`, with what each is) is a file the runs write
// (`own`'s written ones): the run would overwrite what it reads. Empty when
// none is.
std::optional<std::string> checkInputFiles(const std::vector<OwnFile>& inputs, const std::vector<OwnFile>& own);

// Whether two paths name the same file: the same device and inode where both
// exist (through links too), else the same absolute path once normalised.
bool sameFile(const std::string& a, const std::string& b);

// The cause of a usage error when an output names the same file as another
// output (a character device such as /dev/null excepted: writing it twice
// loses nothing), or a file of `own` (the program's own files, the cursor
// file, a journal replayed, ...). Empty when every output has a file of its
// own.
std::optional<std::string> checkOutputFiles(const std::vector<NamedFile>& outputs, const std::vector<OwnFile>& own);

// The outputs of `o` that write files, as NamedFile (the NMEA target is not a file).
std::vector<NamedFile> outputFiles(const DataOptions& o);

// Splits "HOST:PORT" ("[v6]:PORT" too); false when it is malformed.
bool splitHostPort(std::string_view target, std::string& host, std::string& port);

}  // namespace navsim
