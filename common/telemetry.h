#pragma once
// navsim's per-cycle telemetry table (CSV: a header row, then one row per
// cycle), which navmap reads back to draw a whole track. One table of
// columns, kTelemetryColumns, gives each column's name, unit and field of
// the sample: the header, every row and navmap's reader all go through it,
// so a column is added, moved or renamed in one place.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace nav {

// The state of one cycle, in the units of the outputs.
struct FlightSample {
  std::string_view run;                     // the run's name: start, old or manual
  double t = 0;                             // run time, s
  long cycle = 0;                           // the run's cycle number: 1 for the first, t / 0.2
  int leg = 0;                              // current leg (ivoy)
  double north = 0, east = 0;               // from the base point, m
  double altitude = 0;                      // m
  double latitude = 0, longitude = 0;       // degrees north, degrees east
  double vx = 0, vy = 0, vz = 0;            // speeds along the vehicle's axes and up, km/h
  double speed = 0;                         // total speed, km/h
  double heading = 0;                       // degrees from north toward east
  double mass = 0, oxidiser = 0, fuel = 0;  // kg
  std::array<double, 8> engines{};          // engine commands in the simulator's engine order, N
  double rho = 0;                           // air density, kg/m^3
  double gz = 0, glat = 0;                  // felt accelerations, m/s^2

  friend bool operator==(const FlightSample&, const FlightSample&) = default;
};

// How a column's value is written.
enum class ColumnForm { Text, Integer, Real };

struct TelemetryColumn {
  const char* name;  // in the header row
  const char* unit;  // of its values; "" for a name or a count
  ColumnForm form;
  double (*get)(const FlightSample&);    // the value (Integer and Real)
  void (*set)(FlightSample&, double v);  // a value read back
};

namespace telemetry_detail {
template <double FlightSample::*m>
constexpr TelemetryColumn real(const char* name, const char* unit) {
  return {name, unit, ColumnForm::Real, [](const FlightSample& s) { return s.*m; },
          [](FlightSample& s, double v) { s.*m = v; }};
}
template <int i>
constexpr TelemetryColumn engine(const char* name) {
  return {name, "N", ColumnForm::Real, [](const FlightSample& s) { return s.engines[i]; },
          [](FlightSample& s, double v) { s.engines[i] = v; }};
}
}  // namespace telemetry_detail

// The columns, in the order of every row.
inline constexpr std::array<TelemetryColumn, 28> kTelemetryColumns = [] {
  using namespace telemetry_detail;
  using S = FlightSample;
  return std::array<TelemetryColumn, 28>{{
      {"run", "", ColumnForm::Text, nullptr, nullptr},
      real<&S::t>("t_s", "s"),
      {"cycle", "", ColumnForm::Integer, [](const S& s) { return static_cast<double>(s.cycle); },
       [](S& s, double v) { s.cycle = static_cast<long>(v); }},
      {"leg", "", ColumnForm::Integer, [](const S& s) { return static_cast<double>(s.leg); },
       [](S& s, double v) { s.leg = static_cast<int>(v); }},
      real<&S::north>("north_m", "m"),
      real<&S::east>("east_m", "m"),
      real<&S::altitude>("altitude_m", "m"),
      real<&S::latitude>("latitude_deg", "deg"),
      real<&S::longitude>("longitude_deg", "deg"),
      real<&S::vx>("vx_kmh", "km/h"),
      real<&S::vy>("vy_kmh", "km/h"),
      real<&S::vz>("vz_kmh", "km/h"),
      real<&S::speed>("speed_kmh", "km/h"),
      real<&S::heading>("heading_deg", "deg"),
      real<&S::mass>("mass_kg", "kg"),
      real<&S::oxidiser>("oxidiser_kg", "kg"),
      real<&S::fuel>("fuel_kg", "kg"),
      engine<0>("motzag"),
      engine<1>("motzad"),
      engine<2>("motzdg"),
      engine<3>("motzdd"),
      engine<4>("motxag"),
      engine<5>("motxad"),
      engine<6>("motxrg"),
      engine<7>("motxrd"),
      real<&S::rho>("rho_kgm3", "kg/m^3"),
      real<&S::gz>("gz_ms2", "m/s^2"),
      real<&S::glat>("glat_ms2", "m/s^2"),
  }};
}();

// The column called `name`, or nullptr.
const TelemetryColumn* telemetryColumn(std::string_view name);

// The header row, CRLF-terminated.
std::string telemetryHeader();
// Appends the row of one sample: comma-separated, CRLF-terminated, reals in
// their shortest round-trip form.
void appendTelemetryRow(std::string& out, const FlightSample& s);

// Reads a telemetry table: a header naming columns of the table (no unknown
// column may be, each of `needed` must), then rows of as many comma-separated
// fields (RFC 4180 quotes allowed). The `needed` columns must be numbers in
// every row ("<neededWhat> that is not a number" otherwise); the file's other
// number columns are read when they are numbers and left 0 when not; the run
// column's text is not kept (`run` stays empty). `row` hears each sample in
// turn and may refuse it with a reason. Reading stops at the first problem,
// returned with the file's name and the line; empty when the whole file was
// read. Needed values must be finite; other columns' nan or inf are left 0.
// Only a plain file is read (a pipe never makes it wait), line by line with
// a cap on a line's length (a file without a line end is given up after a
// few kilobytes); messages quote the file's text with its unprintable bytes
// escaped.
std::string readTelemetry(const std::string& path, const std::vector<std::string_view>& needed,
                          std::string_view neededWhat, const std::function<std::string(const FlightSample&)>& row);

}  // namespace nav
