#pragma once
// A campaign: many flights of the start run over a grid of initial conditions
// or seeded random draws, crossed with plan and cursor files, each judged by a
// gate. The campaign file (TOML) is read here and expanded into numbered
// cases; flying a case and gathering the summary are in campaigncase.h and
// campaignsummary.h, the engines that run the cases in navsim/app.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navsim {

// The eight initial conditions, in the order of the edit boxes (Edit1..Edit8)
// and of the summary's columns.
inline constexpr std::array<const char*, 8> kConditionNames = {
    "altitude", "north", "east", "speed", "heading", "vspeed", "oxidiser", "fuel"};

// What a case may keep in its folder besides its summary row.
enum class Keep : unsigned {
  Telemetry = 1,  // telemetry.csv
  Track = 2,      // track.kml and track.gpx
  Plot = 4,       // flight.png
  Engines = 8,    // mot1.txt .. mot8.txt, carte.txt
  Log = 16,       // trajectoire.txt
  Console = 32,   // console.txt
};

// One condition drawn at random: uniform in [a, b), or normal with mean a and
// standard deviation b, redrawn until it lies within [min, max].
struct Draw {
  int condition = 0;  // index in kConditionNames
  bool normal = false;
  double a = 0, b = 0;
  double min = 0, max = 0;
};

// The criteria a case must meet to pass; an unset criterion is not checked.
struct Gate {
  std::optional<bool> onGround;       // ends on the ground (true) or not (false)
  std::optional<double> maxBaseDistance;      // m, at the end
  std::optional<double> maxWaypointDistance;  // m, from the last leg's waypoint at the end
  std::optional<double> minOxidiser, minFuel;  // kg left
  std::optional<double> maxAltitude;           // m, never above
  std::optional<double> maxTouchdownSpeed;     // km/h, downward, at touchdown
  double passShare = 1;                        // share of cases that must pass
};

struct Campaign {
  std::string path;    // the campaign file
  std::string folder;  // its folder: plan and cursor files are relative to it
  uint64_t seed = 0;
  double timeLimit = 10800;            // s of run time
  std::optional<double> groundFor;     // end: on the ground for this long, s
  double caseTimeout = 600;            // s of wall time for one case
  std::vector<std::string> plans;      // Table1.txt files
  std::vector<std::string> cursors;    // cursor files; "" for none
  std::array<std::string, 8> base;     // the conditions' texts when neither grid nor draw sets them
  std::vector<std::pair<int, std::vector<double>>> grid;  // condition, its values
  int draws = 0;
  std::vector<Draw> random;
  unsigned keep = 0;  // Keep flags
  Gate gate;
  std::array<int, 2> reportAxes = {4, 2};  // conditions on the report's outcome grid
};

// One flight of a campaign.
struct Case {
  int number = 0;  // from 1
  std::string plan, cursor;        // as written in the campaign file
  std::array<std::string, 8> conditions;  // texts of the edit boxes
};

// Reads a campaign file's text. A mistake gives "LINE: FIELD: what was
// expected" in `error` (line 0 when the file has no line for it).
std::optional<Campaign> parseCampaign(std::string_view text, const std::string& path, std::string& error);
// The same from a file; a file that cannot be read is an error too.
std::optional<Campaign> loadCampaign(const std::string& path, std::string& error);

// The cases, numbered from 1: for each plan, each cursor, first the grid's
// points (the last condition of the grid varying fastest), then the random
// draws.
std::vector<Case> expandCases(const Campaign& c);
// How many cases that is (at most 1000000, the reader's limit).
size_t caseCount(const Campaign& c);
// Case `number` (from 1 to caseCount) alone, as expandCases gives it, from
// its number: a case costs the same in a campaign of any size.
Case caseAt(const Campaign& c, size_t number);

// The generator of the draws: splitmix64. Draw k of a campaign uses the
// stream seeded with seed + k × 0x9E3779B97F4A7C15.
class SplitMix64 {
 public:
  explicit SplitMix64(uint64_t seed) : state_(seed) {}
  uint64_t next();
  // Uniform in [0, 1): the top 53 bits times 2^-53.
  double uniform();
  // Standard normal, approximately: the sum of 12 uniforms minus 6 (only
  // additions, so the same bits on every machine).
  double normal();

 private:
  uint64_t state_;
};

// A plan or cursor file as the campaign file names it, made absolute: a
// relative name is relative to the campaign file's folder.
std::string resolveInput(const Campaign& c, const std::string& file);

// The shortest text that reads back to `v`.
std::string shortest(double v);

}  // namespace navsim
