/*
 * Flies one case of a campaign in a folder of its own and turns the run into one summary row.
 * CaseSummary is added as an observer of the batch run: it resets at each start run, then gathers
 * altitude and speed extremes, leg times, the touchdown speed and the end state, cycle by cycle.
 * flyCase builds the batch options from the case and installs a stop callback that reads the
 * summary's ground time and run time. After the run it settles the outcome, removes the files the
 * campaign does not keep and writes row.csv through a temporary file. passes and failReason judge
 * that same result against the gate, and flyCaseCommand maps a bad campaign or case number to
 * status 2 and a case that cannot be flown to status 1.
 */
#include "navsim/campaign/campaigncase.h"

#include <unistd.h>

#include <cfenv>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "common/fpfault.h"
#include "common/printable.h"
#include "navsim/core/form.h"
#include "navsim/core/guidance.h"
#include "navsim/core/run.h"
#include "navsim/outputs/flightdata.h"

namespace navsim {

namespace fs = std::filesystem;

namespace {

// On the ground inside the landing area (10 km around the base, where contact
// stops the vehicle at altitude 0), in the water outside it.
EndState stateOf(const TForm1& f) {
  // Any altitude above zero is air, wherever the vehicle is. At zero or below, the horizontal
  // distance from the origin decides: xabs 6000 and yabs 8000 give exactly 10000, which is not
  // below 10000, so that is water.
  if (f.z > 0) return EndState::Air;
  return std::sqrt(f.xabs * f.xabs + f.yabs * f.yabs) < 10000 ? EndState::Ground : EndState::Water;
}

// A CSV field: quoted when it holds a comma, a quote or a line end (the line
// ends of a message become " | ").
std::string csvField(const std::string& s) {
  // A field holding none of those characters is returned as it is. Otherwise quotes are doubled
  // and carriage returns dropped; "a\nb\n" becomes "\"a | b\"", because a line end at the very end
  // adds nothing.
  if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
  std::string q = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    const char ch = s[i];
    if (ch == '"') q += "\"\"";
    else if (ch == '\n') q += (i + 1 < s.size() ? " | " : "");
    else if (ch != '\r') q += ch;
  }
  return q + "\"";
}

// Writes path.tmp and then renames it onto path, so a reader finds either the old file or the
// whole new one. It returns false when the flush or the rename fails.
bool writeWhole(const std::string& path, const std::string& text) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
    o << text;
    // The stream closes at the end of this block, before the rename.
    if (!o.flush()) return false;
  }
  std::error_code ec;
  fs::rename(tmp, path, ec);
  return !ec;
}

}  // namespace

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::TimeLimit: return "time_limit";
    case Outcome::EndCondition: return "end_condition";
    case Outcome::CursorStop: return "cursor_stop";
    case Outcome::Fault: return "fault";
    case Outcome::Invalid: return "invalid";
    case Outcome::Crash: return "crash";
    case Outcome::Timeout: return "timeout";
    case Outcome::NotFlown: return "not_flown";
  }
  return "?";
}

const char* endStateName(EndState s) {
  switch (s) {
    case EndState::Ground: return "ground";
    case EndState::Water: return "water";
    case EndState::Air: return "air";
  }
  return "?";
}

void CaseSummary::runStarted(const TForm1& f, RunKind kind) {
  // Every run start sets watching_ anew. Only a start run resets result_, so the last start run of
  // a case is the one reported; other runs leave the result as it was.
  watching_ = kind == RunKind::Start;
  if (!watching_) return;
  nav::FpFlagsGuard keepFlags;
  result_ = CaseResult{};
  result_.started = true;
  result_.legs = planLegCount(f);
  result_.altMin = result_.altMax = f.z;
  result_.lastLeg = f.ivoy;
  // leg_times always begins with the starting leg at run time 0.
  result_.legTimes = {{f.ivoy, 0.0}};
  lastState_ = stateOf(f);
  // Kept in km/h (m/s × 3.6), up positive, so the cycle that touches down can report the vertical
  // speed of the cycle before it.
  lastVz_ = f.vz * 3.6;
  groundTime_ = 0;
  lastT_ = f.t;
}

void CaseSummary::cycle(const TForm1& f, const Run& r) {
  if (!watching_) return;
  nav::FpFlagsGuard keepFlags;
  CaseResult& s = result_;
  const double z = f.z;
  if (z < s.altMin) s.altMin = z;
  if (z > s.altMax) s.altMax = z;
  // The 3-D speed in km/h: vx 10, vy 0 and vz -10 m/s give about 14.14 m/s, which is 50.91 km/h.
  const double speed = std::sqrt(f.vx * f.vx + f.vy * f.vy + f.vz * f.vz) * 3.6;
  if (speed > s.speedMax) s.speedMax = speed;
  if (f.ivoy != s.lastLeg) {
    s.lastLeg = f.ivoy;
    s.legTimes.emplace_back(f.ivoy, f.t);
  }
  const EndState state = stateOf(f);
  // Set only once, at the first cycle that goes from Air to Ground or Water, from the previous
  // cycle's vertical speed. A later landing does not overwrite it.
  if (state != EndState::Air && lastState_ == EndState::Air && !s.touchdownSpeed) s.touchdownSpeed = lastVz_;
  lastT_ = f.t;
  // Ground time counts after a touchdown, not on the ground before the take-off.
  groundTime_ = s.touchdownSpeed && state == EndState::Ground && lastState_ == EndState::Ground ? groundTime_ + r.dt : 0;
  lastState_ = state;
  lastVz_ = f.vz * 3.6;
}

void CaseSummary::runEnded(const TForm1& f, const Run&) {
  if (!watching_) return;
  // Later cycles leave the result alone until the next start run.
  watching_ = false;
  nav::FpFlagsGuard keepFlags;
  CaseResult& s = result_;
  s.tEnd = f.t;
  s.state = stateOf(f);
  s.oxidiser = f.mascomb;
  s.fuel = f.mascarb;
  s.baseDistance = std::sqrt(f.xabs * f.xabs + f.yabs * f.yabs);
  // A leg number outside 1..kPlanRows falls back to leg 1, so the voyage row stays in range.
  const int leg = f.ivoy >= 1 && f.ivoy <= kPlanRows ? f.ivoy : 1;
  const double dn = f.xabs - f.voyage[leg][kPlanNorth];
  const double de = f.yabs - f.voyage[leg][kPlanEast];
  s.waypointDistance = std::sqrt(dn * dn + de * de);
}

bool passes(const Gate& g, const CaseResult& r) {
  // These four outcomes never pass. Invalid goes on to the criteria here, but summaryRow labels it
  // before it calls passes.
  if (r.outcome == Outcome::Fault || r.outcome == Outcome::Crash || r.outcome == Outcome::Timeout ||
      r.outcome == Outcome::NotFlown)
    return false;
  if (g.onGround && (r.state == EndState::Ground) != *g.onGround) return false;
  // Each test is written as !(value <= bound) so that a NaN value misses the criterion.
  if (g.maxBaseDistance && !(r.baseDistance <= *g.maxBaseDistance)) return false;
  if (g.maxWaypointDistance && !(r.waypointDistance <= *g.maxWaypointDistance)) return false;
  if (g.minOxidiser && !(r.oxidiser >= *g.minOxidiser)) return false;
  if (g.minFuel && !(r.fuel >= *g.minFuel)) return false;
  if (g.maxAltitude && !(r.altMax <= *g.maxAltitude)) return false;
  // touchdownSpeed is up positive, so it is negated: -18 km/h becomes 18, which misses a bound of
  // 15. A case that never touched down is not checked.
  if (g.maxTouchdownSpeed && r.touchdownSpeed && !(-*r.touchdownSpeed <= *g.maxTouchdownSpeed)) return false;
  return true;
}

namespace {

// `v` with `decimals` digits after the point ("-0" written 0).
std::string fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  std::string t = buf;
  // Text made only of '-', '0' and '.' loses its sign: fixed(-0.001, 2) gives "0.00", not "-0.00".
  if (t[0] == '-' && t.find_first_not_of("-0.") == std::string::npos) t.erase(0, 1);
  return t;
}

std::string seconds(double v) { return fixed(v, 1); }
std::string metres(double v) { return fixed(v, 2); }
std::string kmh(double v) { return fixed(v, 2); }
std::string kilograms(double v) { return fixed(v, 3); }

}  // namespace

std::string failReason(const Gate& g, const CaseResult& r) {
  switch (r.outcome) {
    case Outcome::Invalid: return "invalid: the case could not fly (see message)";
    case Outcome::NotFlown: return "not flown";
    case Outcome::Fault: return "fault: the run ended on a floating-point fault";
    case Outcome::Crash: return "crash: the case's program ended without a row";
    case Outcome::Timeout: return "timeout: no end within case_timeout";
    default: break;
  }
  std::string reason;
  // Joins the missed criteria in the gate's order, for example "min_fuel 1.200 < 2; max_altitude
  // 3010.00 > 3000".
  const auto missed = [&reason](const std::string& text) { reason += (reason.empty() ? "" : "; ") + text; };
  if (g.onGround && (r.state == EndState::Ground) != *g.onGround)
    missed(std::string("on_ground ") + (*g.onGround ? "true" : "false") + ": ended " +
           (r.state == EndState::Ground ? "on the ground" : r.state == EndState::Water ? "in the water" : "in the air"));
  if (g.maxBaseDistance && !(r.baseDistance <= *g.maxBaseDistance))
    missed("max_base_distance " + metres(r.baseDistance) + " > " + shortest(*g.maxBaseDistance));
  if (g.maxWaypointDistance && !(r.waypointDistance <= *g.maxWaypointDistance))
    missed("max_waypoint_distance " + metres(r.waypointDistance) + " > " + shortest(*g.maxWaypointDistance));
  if (g.minOxidiser && !(r.oxidiser >= *g.minOxidiser))
    missed("min_oxidiser " + kilograms(r.oxidiser) + " < " + shortest(*g.minOxidiser));
  if (g.minFuel && !(r.fuel >= *g.minFuel)) missed("min_fuel " + kilograms(r.fuel) + " < " + shortest(*g.minFuel));
  if (g.maxAltitude && !(r.altMax <= *g.maxAltitude))
    missed("max_altitude " + metres(r.altMax) + " > " + shortest(*g.maxAltitude));
  if (g.maxTouchdownSpeed && r.touchdownSpeed && !(-*r.touchdownSpeed <= *g.maxTouchdownSpeed))
    missed("max_touchdown_speed " + kmh(-*r.touchdownSpeed) + " > " + shortest(*g.maxTouchdownSpeed));
  return reason;
}

std::string summaryHeader() {
  std::string h = "case,plan,cursor";
  for (const char* n : kConditionNames) h += std::string(",") + n;
  // These 16 columns must follow the order of summaryRow's fields: 2 before the measurements, 12
  // measurements, then result and reason.
  h += ",outcome,message,state,t_end_s,last_leg,leg_times,altitude_min_m,altitude_max_m,speed_max_kmh,"
       "oxidiser_kg,fuel_kg,base_distance_m,waypoint_distance_m,touchdown_vz_kmh,result,reason\n";
  return h;
}

std::string summaryRow(const Campaign& c, const Case& k, const CaseResult& r) {
  std::string row;
  // Each field after a comma (the first without).
  const auto field = [&row](std::string_view text) {
    if (!row.empty()) row += ',';
    row += text;
  };
  field(std::to_string(k.number));
  field(csvField(k.plan));
  field(csvField(k.cursor));
  for (const std::string& v : k.conditions) field(csvField(v));
  field(outcomeName(r.outcome));
  field(csvField(r.message));
  if (r.started) {
    std::string legs;
    // Written as space-separated leg:time pairs, for example "1:0.0 2:153.4".
    for (const auto& [leg, t] : r.legTimes) {
      if (!legs.empty()) legs += ' ';
      legs += std::to_string(leg);
      legs += ':';
      legs += seconds(t);
    }
    field(endStateName(r.state));
    field(seconds(r.tEnd));
    field(std::to_string(r.lastLeg));
    field(legs);
    for (double v : {r.altMin, r.altMax}) field(metres(v));
    field(kmh(r.speedMax));
    for (double v : {r.oxidiser, r.fuel}) field(kilograms(v));
    for (double v : {r.baseDistance, r.waypointDistance}) field(metres(v));
    field(r.touchdownSpeed ? kmh(*r.touchdownSpeed) : std::string());
  } else {
    // A case that never started leaves the twelve measurement columns empty, so the row still has
    // the header's column count.
    for (int i = 0; i < 12; ++i) field("");
  }
  // Invalid and NotFlown get their own label without the gate; every other outcome is judged by
  // passes.
  field(r.outcome == Outcome::Invalid    ? "invalid"
        : r.outcome == Outcome::NotFlown ? "not_flown"
        : passes(c.gate, r)              ? "pass"
                                         : "fail");
  field(csvField(failReason(c.gate, r)));
  row += '\n';
  return row;
}

std::string caseFolder(const std::string& out, int number) {
  char name[16];
  // Zero padding to six digits keeps the folders sorted in case order: case 42 goes to
  // out/cases/000042.
  std::snprintf(name, sizeof name, "%06d", number);
  return (fs::path(out) / "cases" / name).string();
}

CaseResult flyCase(const Campaign& c, const Case& k, const std::string& folder, Board& board) {
  const std::string plan = resolveInput(c, k.plan);
  const std::string cursor = k.cursor.empty() ? std::string() : resolveInput(c, k.cursor);
  fs::create_directories(folder);
  // This moves the working folder of the whole process, so every relative name from here on
  // (Table1.txt, console.txt, the outputs, row.csv) lands in the case folder.
  if (::chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter the case folder '" + folder + "'");

  CaseSummary summary;
  CaseResult& result = summary.result();
  BatchOptions batch;
  batch.fast = true;
  batch.console = (c.keep & unsigned(Keep::Console)) != 0;
  batch.engineFiles = (c.keep & unsigned(Keep::Engines)) != 0;
  // Position files are written when either the engine files or the log are kept.
  batch.positionFiles = (c.keep & (unsigned(Keep::Engines) | unsigned(Keep::Log))) != 0;
  for (size_t i = 0; i < k.conditions.size(); ++i) batch.edits[i] = k.conditions[i];
  for (const char* b : {"conversion", "plan", "start"}) batch.presses.push_back(findButton(b));

  std::string invalid;
  std::error_code ec;
  // The plan is copied into the case folder as Table1.txt. A plan that is missing, not a regular
  // file or cannot be copied makes the case invalid without any run.
  if (!fs::is_regular_file(plan, ec) || !fs::copy_file(plan, "Table1.txt", fs::copy_options::overwrite_existing, ec))
    invalid = "cannot read the plan file '" + nav::printable(k.plan) + "'";
  else if (!cursor.empty())
    loadCursorFile(cursor, batch.cursor, invalid);

  if (invalid.empty()) {
    // The end condition and the time limit end the run after the cycle that
    // meets them, as a closed window does; the run's own time limit stays.
    // The time limit compares the run time exactly, as the run's own does.
    Outcome stoppedBy = Outcome::TimeLimit;
    bool stopped = false;
    // Called after each cycle, and it keeps returning true once it has. The ground-time test comes
    // first, so a cycle that meets both limits ends as EndCondition. stoppedBy tells runEnded
    // which limit closed the window.
    batch.stopAfterCycle = [&] {
      if (stopped) return true;
      // A plan without legs flies nowhere: the case is invalid, and ends at once.
      if (result.started && result.legs == 0) return stopped = true;
      if (c.groundFor && summary.groundTime() >= *c.groundFor) {
        stoppedBy = Outcome::EndCondition;
        stopped = true;
      } else if (summary.lastTime() >= c.timeLimit) {
        stoppedBy = Outcome::TimeLimit;
        stopped = true;
      }
      return stopped;
    };
    batch.runEnded = [&](RunEnd why, double, std::string_view message) {
      switch (why) {
        case RunEnd::TimeLimit: result.outcome = Outcome::TimeLimit; break;
        case RunEnd::StopZone: result.outcome = Outcome::CursorStop; break;
        case RunEnd::WindowClosed: result.outcome = stoppedBy; break;
        // A case has no window: no user stops it, and no signal handler is
        // installed for it; the nearest outcome is where its own stop took it.
        case RunEnd::UserStop:
        case RunEnd::Interrupted: result.outcome = stoppedBy; break;
        case RunEnd::Error:
          // An error after the run started is a fault; an error before it is an invalid case.
          result.outcome = result.started ? Outcome::Fault : Outcome::Invalid;
          result.message = message;
          break;
      }
    };

    // Console text goes to console.txt when kept and is discarded otherwise; if that file cannot
    // be opened, the run writes to stdout.
    std::FILE* console = std::fopen((c.keep & unsigned(Keep::Console)) ? "console.txt" : "/dev/null", "wb");
    char* errText = nullptr;
    size_t errSize = 0;
    // The run's error stream is gathered in memory so that its text can become the message of a
    // run that never started.
    std::FILE* err = open_memstream(&errText, &errSize);
    DataOptions outputs;
    if (c.keep & unsigned(Keep::Telemetry)) setDataOption("telemetry", "telemetry.csv", outputs);
    if (c.keep & unsigned(Keep::Track)) {
      setDataOption("track", "track.kml", outputs);
      setDataOption("track", "track.gpx", outputs);
    }
    if (c.keep & unsigned(Keep::Plot)) setDataOption("plot", "flight.png", outputs);
    std::unique_ptr<FlightData> data;
    FlightObservers observers;
    observers.add(&summary);
    if (outputs.any()) {
      data = std::make_unique<FlightData>(outputs, err);
      observers.add(data.get());
    }
    runBatch(batch, board, console ? console : stdout, err, nullptr, &observers);
    // FlightData was given err, so it is destroyed before err is closed.
    data.reset();
    if (console) std::fclose(console);
    std::fclose(err);
    const std::string errors(errText ? errText : "", errSize);
    std::free(errText);
    // A run that never started is invalid. If runEnded gave no message, the error text is used,
    // with its "error: " prefix and trailing line ends removed: "error: bad speed\n" becomes "bad
    // speed".
    if (!result.started) {
      result.outcome = Outcome::Invalid;
      if (result.message.empty()) {
        std::string m = errors;
        if (m.rfind("error: ", 0) == 0) m = m.substr(7);
        while (!m.empty() && m.back() == '\n') m.pop_back();
        result.message = m.empty() ? "the run did not start" : m;
      }
    }
    if (result.started && result.legs == 0) {
      // This replaces whatever outcome runEnded set.
      result.outcome = Outcome::Invalid;
      result.message = "the plan file '" + nav::printable(k.plan) + "' has no legs";
    }
  } else {
    result.outcome = Outcome::Invalid;
    result.message = invalid;
  }

  // What the case does not keep goes.
  if (!(c.keep & unsigned(Keep::Engines))) {
    for (int i = 1; i <= kEngineCount; ++i) fs::remove("mot" + std::to_string(i) + ".txt", ec);
    // Table1.txt and cheminspatial.txt are removed with the engine files unless those are kept.
    for (const char* f : {"carte.txt", "Table1.txt", "cheminspatial.txt"}) fs::remove(f, ec);
  }
  if (!(c.keep & unsigned(Keep::Log))) fs::remove("trajectoire.txt", ec);
  // The row is written last. campaignMain treats a case with row.csv as done and flies it again
  // otherwise.
  if (!writeWhole("row.csv", summaryRow(c, k, result)))
    throw std::runtime_error("cannot write the summary row in '" + folder + "'");
  return result;
}

int flyCaseCommand(const std::string& campaignFile, const std::string& number, const std::string& out, Board& board,
                   const char* usage) {
  std::string error;
  const std::optional<Campaign> c = loadCampaign(campaignFile, error);
  if (!c) {
    std::fprintf(stderr, "navsim: %s\n", error.c_str());
    return 2;
  }
  const size_t count = caseCount(*c);
  int n = 0;
  // The end check rejects trailing text such as "3x", and from_chars rejects a leading '+' and
  // overflow. The number must then lie within 1..count.
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), n);
  if (number.empty() || ec != std::errc() || end != number.data() + number.size() || n < 1 ||
      static_cast<size_t>(n) > count) {
    std::fprintf(stderr, "navsim: --case takes a case number from 1 to %zu\n%s", count, usage);
    return 2;
  }
  try {
    // The folder is made absolute before flyCase changes the working folder.
    flyCase(*c, caseAt(*c, static_cast<size_t>(n)), fs::absolute(caseFolder(out, n)).lexically_normal().string(),
            board);
  } catch (const std::exception& e) {
    // The engine reports the case with this line as it reports a crash.
    std::fprintf(stderr, "navsim: %s\n", e.what());
    // Any exception from flyCase, such as a folder that cannot be entered or a row that cannot be
    // written, gives status 1.
    return 1;
  }
  return 0;
}

// Only the track files and the plot need the toolkit.
bool caseNeedsToolkit(const Campaign& c) { return (c.keep & (unsigned(Keep::Track) | unsigned(Keep::Plot))) != 0; }

}  // namespace navsim
