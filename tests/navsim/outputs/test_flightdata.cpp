// Flight data of the runs: the telemetry table against the run's own memos
// and files, rows on disk at each position record, the runs' outputs left
// untouched, the fault flags left alone, NMEA sentences read back by
// gpsbabel, and the options.

#include "navsim/outputs/flightdata.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/fpfault.h"
#include "common/textforms.h"
#include "fakehost.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/core/form.h"
#include "navsim/core/run.h"
#include "navsim/outputs/nmea.h"
#include "navsim/outputs/outputs.h"
#include "samplefixture.h"

namespace navsim {
namespace {

using testing::FakeHost;
using testing::readFile;
using testing::ScratchDir;

// An error stream kept in memory.
struct ErrStream {
  // open_memstream allocates `buf` itself and updates `buf` and `len` as text is written; the
  // destructor closes the stream before freeing, since the buffer belongs to the stream until
  // then.
  char* buf = nullptr;
  size_t len = 0;
  std::FILE* f = open_memstream(&buf, &len);
  ~ErrStream() {
    std::fclose(f);
    std::free(buf);
  }
  std::string text() {
    // The buffer and length are only brought up to date on a flush or close, so without this a
    // warning just written could be missing from the text.
    std::fflush(f);
    return std::string(buf, len);
  }
};

// Splits at every separator and keeps empty pieces, so a text that ends in the separator gives a
// trailing empty piece: "a\nb\n" gives {"a", "b", ""}. readTable relies on that last empty piece
// to know the final line was ended.
std::vector<std::string> split(const std::string& s, char sep) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == sep) {
      out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  out.push_back(cur);
  return out;
}

// The table's rows as maps of column name to text, after checking the header.
std::vector<std::map<std::string, std::string>> readTable(const std::string& path) {
  std::string text = readFile(path);
  std::vector<std::map<std::string, std::string>> rows;
  std::vector<std::string> lines = split(text, '\n');
  EXPECT_TRUE(!lines.empty() && lines.back().empty()) << "the last line ends";
  if (lines.empty()) return rows;
  // Removes the empty piece after the final newline, leaving the header and then one line per row.
  lines.pop_back();
  // The header loses only its '\n' in the split (its '\r' stays), so the newline is put back
  // before comparing with the full header.
  EXPECT_EQ(lines.front() + "\n", nav::telemetryHeader());
  std::vector<std::string> names;
  for (const nav::TelemetryColumn& c : nav::kTelemetryColumns) names.emplace_back(c.name);
  for (size_t i = 1; i < lines.size(); ++i) {
    std::string l = lines[i];
    EXPECT_FALSE(l.empty() || l.back() != '\r') << "CRLF line end, line " << i + 1;
    if (!l.empty()) l.pop_back();
    const std::vector<std::string> fields = split(l, ',');
    EXPECT_EQ(fields.size(), names.size()) << "line " << i + 1;
    std::map<std::string, std::string> r;
    // Fields are paired with column names by position, only up to the shorter of the two, so a
    // line with a wrong field count is reported without indexing past either vector.
    for (size_t k = 0; k < fields.size() && k < names.size(); ++k) r[names[k]] = fields[k];
    rows.push_back(r);
  }
  return rows;
}

// Options from name-value pairs: telemetry, kml, gpx, plot, nmea, over the
// program's table of outputs or another one.
DataOptions with(const std::map<std::string, std::string>& m,
                 std::span<const OutputFormat> formats = outputFormats()) {
  DataOptions o{.formats = formats};
  for (const auto& [k, v] : m) {
    // "kml" and "gpx" both become the one option "track", told apart by the file's extension;
    // distinct keys are needed because a std::map cannot hold "track" twice.
    const std::string name = k == "kml" || k == "gpx" ? "track" : k;
    // nullopt means the option was accepted; any returned text is an error and is reported with
    // the key that caused it.
    EXPECT_EQ(setDataOption(name, v, o), std::nullopt) << k;
  }
  return o;
}

// The program's table of outputs with the session files written by `writer`.
std::vector<OutputFormat> withSessionWriter(bool (*writer)(const FlightSession&, const std::string&, std::string&)) {
  // Copies the whole table and replaces only the session-file writers, so a test can count or fail
  // those writes while every other output stays as the program has it.
  std::vector<OutputFormat> formats(outputFormats().begin(), outputFormats().end());
  for (OutputFormat& f : formats)
    if (f.kind == OutputKind::SessionFile) f.writeSession = writer;
  return formats;
}

double num(const std::string& s) {
  double v = 0;
  // from_chars reads the shortest round-trip text back to the identical double, which lets callers
  // compare with EXPECT_EQ; a failure or an unread trailing character is reported, and the value
  // is then 0.
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  EXPECT_TRUE(ec == std::errc() && end == s.data() + s.size()) << s;
  return v;
}

// The sample plan, loaded, with the sample's initial conditions typed.
struct FlightDataSample : ::testing::Test, testing::SampleLoaded {
  FlightDataSample() : SampleLoaded("500") {}
  // Collects the warnings of each test; every FlightData in these tests writes to err.f.
  ErrStream err;
  // Presses button n (1..3) for `cycles` cycles with `data` watching.
  void fly(FlightData* data, int n, long cycles) {
    // The observer is set before each press, so successive presses with the same FlightData all
    // feed it.
    f.observer = data;
    press(n, cycles);
  }
};

TEST_F(FlightDataSample, TelemetryRowsMatchTheRunsMemosAndFiles) {
  {
    // The inner block ends `data` before the table is read.
    FlightData data(with({{"telemetry", "t.csv"}}), err.f);
    fly(&data, 1, 450);
  }
  EXPECT_EQ(err.text(), "");
  const auto rows = readTable("t.csv");
  // One row per cycle: 450 cycles give 450 rows.
  ASSERT_EQ(rows.size(), 450u);
  const auto& last = rows.back();
  EXPECT_EQ(last.at("run"), "start");
  // Shortest round-trip numbers: the state itself, bit for bit.
  EXPECT_EQ(num(last.at("t_s")), f.t);
  EXPECT_EQ(num(last.at("altitude_m")), f.z);
  EXPECT_EQ(num(last.at("north_m")), f.xabs);
  EXPECT_EQ(num(last.at("mass_kg")), f.mas);
  EXPECT_EQ(num(last.at("fuel_kg")), f.mascarb);
  EXPECT_EQ(last.at("leg"), std::to_string(f.ivoy));
  // The memos show values through readout, so formatting the table's value the same way must give
  // the memo's text exactly.
  EXPECT_EQ(f.memo[0].text(), "Hauteur(m) = " + f.readout("", num(last.at("altitude_m"))).text());
  EXPECT_EQ(f.memo[7].text(), f.readout("", num(last.at("mass_kg"))).text() + "kg");
  // The engine files hold the commands the previous cycle set.
  const auto& before = rows[rows.size() - 2];
  // In file order: mot1.txt holds motzag through mot8.txt holding motxrd. Each file holds the
  // value divided by 30000, printed by formatFixed with 10 and 3, then CRLF.
  const char* engines[8] = {"motzag", "motzad", "motzdg", "motzdd", "motxag", "motxad", "motxrg", "motxrd"};
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(readFile("mot" + std::to_string(i + 1) + ".txt"),
              nav::formatFixed(num(before.at(engines[i])) / 30000, 10, 3) + "\r\n")
        << engines[i];
  // The first position record, early in cycle 300, holds the state cycle 299
  // left: the table and the record agree to the record's 15 digits.
  const auto& rec = rows[298];
  std::istringstream carte(readFile("carte.txt"));
  double lat = 0, lon = 0, speed = 0;
  // carte.txt starts with latitude, longitude and speed, separated by whitespace.
  carte >> lat >> lon >> speed;
  EXPECT_NEAR(num(rec.at("latitude_deg")), lat, 1e-12);
  EXPECT_NEAR(num(rec.at("longitude_deg")), lon, 1e-12);
  // The bound is relative to the speed but never below an absolute 1e-12, so a speed near zero is
  // not held to an impossible bound.
  EXPECT_NEAR(num(rec.at("speed_kmh")), speed, 1e-12 * std::max(1.0, speed));
  EXPECT_NE(num(rec.at("latitude_deg")), 47.33);  // it has moved
}

TEST_F(FlightDataSample, RunsAppendToOneFileWithTheirKindAndOwnTime) {
  // One FlightData across three presses, so all three runs go to the same t.csv, one after
  // another.
  FlightData data(with({{"telemetry", "t.csv"}}), err.f);
  fly(&data, 1, 20);
  fly(&data, 2, 15);
  fly(&data, 3, 10);
  const auto rows = readTable("t.csv");
  ASSERT_EQ(rows.size(), 45u);
  EXPECT_EQ(rows[0].at("run"), "start");
  EXPECT_EQ(rows[19].at("run"), "start");
  EXPECT_EQ(rows[20].at("run"), "old");
  // The second run's first row is at 0.2 s: each run's time starts again, and its first cycle ends
  // one 0.2 s step in.
  EXPECT_EQ(num(rows[20].at("t_s")), 0.2);
  EXPECT_EQ(rows[35].at("run"), "manual");
  EXPECT_EQ(num(rows[44].at("t_s")), f.t);
  EXPECT_EQ(num(rows[44].at("oxidiser_kg")), f.mascomb);
  // Each run counts its own cycles from 1, a whole number: t / 0.2.
  const size_t firstOfRun[] = {0, 20, 35, 45};
  for (size_t run = 0; run < 3; ++run)
    for (size_t i = firstOfRun[run]; i < firstOfRun[run + 1]; ++i) {
      EXPECT_EQ(rows[i].at("cycle"), std::to_string(i - firstOfRun[run] + 1)) << "row " << i;
      // Rounding makes the check independent of how t accumulated: the second row of old has t ≈
      // 0.4, and 0.4 / 0.2 rounds to 2, its cycle.
      EXPECT_EQ(std::lround(num(rows[i].at("t_s")) / 0.2), static_cast<long>(i - firstOfRun[run] + 1)) << "row " << i;
    }
}

// Every column against the state it comes from: for a state whose fields all
// differ, each column's value is its field in the column's unit. A factor
// lost or doubled (m/s written as km/h, radians as degrees) fails here.
TEST(TelemetryColumns, EachColumnIsItsStateFieldInItsUnit) {
  TForm1 f;
  navsim::Run r;
  // Every field gets a value unlike the others, so a column that reads the wrong field gets a
  // wrong number.
  f.t = 12.4;
  f.ivoy = 3;
  f.xabs = 1500;
  f.yabs = -2500;
  f.z = 321.5;
  f.vx = 11;
  f.vy = -3;
  f.vz = 2.5;
  f.rz = 0.5;
  f.mas = 6500;
  f.mascomb = 2900;
  f.mascarb = 55;
  // The engines get 1000, 1111, …, 1777 in kEngines order, matching the motzag…motxrd entries
  // below.
  for (int i = 0; i < kEngineCount; ++i) f.*kEngines[i] = 1000 + 111 * i;
  r.rho = 1.1;
  r.gz = 9.5;
  r.glat = 0.7;
  // The run kind and cycle number come from the arguments, not from f or r.
  const nav::FlightSample s = sampleOf(f, r, "old", 62);
  constexpr double kmh = 3.6;                       // m/s to km/h
  constexpr double deg = 180 / 3.14159265358979;    // rad to degrees
  // 6378000 × π / 180 ≈ 111317 m per degree, so north 1500 m adds about 0.013475° to the 47.33
  // base in the expected latitude.
  constexpr double metresPerDegree = 6378000 / deg;  // along a meridian of the position record's sphere
  // A degree of longitude shrinks by the cosine of the latitude, taken at the sample's own
  // computed latitude.
  const double cosLatitude = std::cos(s.latitude / deg);
  struct Expected {
    const char* column;
    double value;
    double tolerance;  // relative; the position is checked to the metre
  };
  const Expected expected[] = {
      {"t_s", 12.4, 0},
      {"cycle", 62, 0},
      {"leg", 3, 0},
      {"north_m", 1500, 0},
      {"east_m", -2500, 0},
      {"altitude_m", 321.5, 0},
      {"latitude_deg", 47.33 + 1500 / metresPerDegree, 1e-7},
      {"longitude_deg", -121.89 - 2500 / (metresPerDegree * cosLatitude), 1e-7},
      {"vx_kmh", 11 * kmh, 1e-15},
      {"vy_kmh", -3 * kmh, 1e-15},
      {"vz_kmh", 2.5 * kmh, 1e-15},
      {"speed_kmh", std::sqrt(11 * 11 + 3 * 3 + 2.5 * 2.5) * kmh, 1e-15},
      {"heading_deg", 0.5 * deg, 1e-9},
      {"mass_kg", 6500, 0},
      {"oxidiser_kg", 2900, 0},
      {"fuel_kg", 55, 0},
      {"motzag", 1000, 0},
      {"motzad", 1111, 0},
      {"motzdg", 1222, 0},
      {"motzdd", 1333, 0},
      {"motxag", 1444, 0},
      {"motxad", 1555, 0},
      {"motxrg", 1666, 0},
      {"motxrd", 1777, 0},
      {"rho_kgm3", 1.1, 0},
      {"gz_ms2", 9.5, 0},
      {"glat_ms2", 0.7, 0},
  };
  // The header users' scripts read: a column is only ever added.
  EXPECT_EQ(nav::telemetryHeader(),
            "run,t_s,cycle,leg,north_m,east_m,altitude_m,latitude_deg,longitude_deg,vx_kmh,vy_kmh,vz_kmh,speed_kmh,"
            "heading_deg,mass_kg,oxidiser_kg,fuel_kg,motzag,motzad,motzdg,motzdd,motxag,motxad,motxrg,motxrd,"
            "rho_kgm3,gz_ms2,glat_ms2\r\n");
  // The text column is checked through the sample's run field. Every numeric column must have an
  // entry in `expected`, so a column added later stops the test until its value is listed.
  for (const nav::TelemetryColumn& c : nav::kTelemetryColumns) {
    SCOPED_TRACE(c.name);
    if (c.form == nav::ColumnForm::Text) {
      EXPECT_EQ(s.run, "old");
      continue;
    }
    const Expected* e = std::find_if(std::begin(expected), std::end(expected),
                                     [&](const Expected& x) { return std::string_view(x.column) == c.name; });
    ASSERT_NE(e, std::end(expected)) << "a column without its expected value";
    // Zero tolerance demands exact equality; otherwise the bound is tolerance × |value|, e.g.
    // 1e-15 × 39.6 for vx_kmh.
    if (e->tolerance == 0)
      EXPECT_EQ(c.get(s), e->value);
    else
      EXPECT_NEAR(c.get(s), e->value, e->tolerance * std::fabs(e->value));
  }
}

TEST_F(FlightDataSample, RowsReachTheDiskAtEachPositionRecord) {
  // What a killed program leaves: the rows up to the last position record.
  std::map<long, size_t> linesOnDisk;
  // Runs after every cycle and records the lines on disk just before and just after cycles 300 and
  // 600.
  host.onCycleEnd = [&] {
    if (host.cycles == 299 || host.cycles == 300 || host.cycles == 599 || host.cycles == 600) {
      const std::string text = readFile("t.csv");
      linesOnDisk[host.cycles] = std::count(text.begin(), text.end(), '\n');
    }
  };
  FlightData data(with({{"telemetry", "t.csv"}}), err.f);
  fly(&data, 1, 650);
  // At 299 only the header is on disk; at 300 it is header plus 300 rows, 301, unchanged through
  // 599; at 600 it is 601. Rows therefore reach the file in blocks at those cycles.
  EXPECT_EQ(linesOnDisk[299], 1u);
  EXPECT_EQ(linesOnDisk[300], 301u);
  EXPECT_EQ(linesOnDisk[599], 301u);
  EXPECT_EQ(linesOnDisk[600], 601u);
  EXPECT_EQ(readTable("t.csv").size(), 650u);  // all of them at the run's end
}

// Everything a run writes, in one text.
std::string runOutputs(const FakeHost& host, const TForm1& f) {
  // Console lines, memos and five run files in one string, each file introduced by its name, so a
  // single compare covers them all.
  std::string s;
  for (const std::string& l : host.console) s += l + "\n";
  for (const auto& m : f.memo) s += m.text() + "\n";
  for (const char* name : {"mot1.txt", "mot5.txt", "mot8.txt", "carte.txt", "trajectoire.txt"})
    s += std::string(name) + ":" + readFile(name);
  return s;
}

TEST(FlightDataRuns, LeaveEveryOutputOfTheRunsAsItWas) {
  std::string plain, watched;
  // The same two runs, once without an observer and once with, each in a fresh folder; the two
  // texts must be identical.
  for (bool withData : {false, true}) {
    ScratchDir dir;
    FakeHost host;
    TForm1 f;
    f.host = &host;
    testing::loadSample(f, "500");
    ErrStream err;
    // The counter is static because only a lambda without captures converts to the function
    // pointer withSessionWriter takes.
    static int stubCalls;
    stubCalls = 0;
    const std::vector<OutputFormat> formats = withSessionWriter([](const FlightSession& s, const std::string&, std::string&) {
      ++stubCalls;
      // Reports success only when the session has at least one run.
      return !s.runs.empty();
    });
    FlightData data(with({{"telemetry", "t.csv"}, {"kml", "t.kml"}, {"nmea", "127.0.0.1:9"}}, formats), err.f);
    f.observer = withData ? &data : nullptr;
    // The first run ends after 700 cycles; the second gets 300 more cycles counted from where the
    // first stopped.
    host.closeAfter = 700;
    f.Button1Click();
    host.closeAfter = host.cycles + 300;
    f.Button2Click();
    // trajectoire is closed before runOutputs reads trajectoire.txt.
    f.trajectoire.close();
    (withData ? watched : plain) = runOutputs(host, f);
    // Without the observer the stub is never called; with it, once per run.
    EXPECT_EQ(stubCalls, withData ? 2 : 0);
    if (withData) {
      EXPECT_EQ(data.session().runs.size(), 2u);
    }
  }
  EXPECT_EQ(watched, plain);
}

TEST(FlightDataFlags, TheObserverLeavesTheFaultFlagsAsItFoundThem) {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  f.host = &host;
  navsim::Run r;
  // A null error stream here, unlike the other tests.
  FlightData data(with({{"telemetry", "t.csv"}, {"nmea", "127.0.0.1:9"}}), nullptr);
  f.vx = 1e200;  // its square overflows
  f.t = 1;
  // Two passes: one with no flag raised beforehand and one with FE_DIVBYZERO already raised. In
  // both the flags afterwards must equal exactly what was there before, so the observer neither
  // adds its own overflow nor clears the caller's flag.
  for (int raised : {0, FE_DIVBYZERO}) {
    nav::fpClear();
    if (raised) std::feraiseexcept(raised);
    for (int i = 0; i < 5; ++i) data.cycle(f, r);
    data.runEnded(f, r);
    // FE_INEXACT is left out since ordinary rounding sets it.
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT & ~FE_INEXACT), raised);
  }
  // Clears the flags so later tests start without them.
  nav::fpClear();
}

TEST_F(FlightDataSample, OutputsThatCannotBeWrittenWarnOnceAndTheFlightGoesOn) {
  // Static for the same reason as in LeaveEveryOutputOfTheRunsAsItWas: the writer must be a lambda
  // without captures.
  static int calls;
  calls = 0;
  const std::vector<OutputFormat> formats = withSessionWriter([](const FlightSession&, const std::string&, std::string& error) {
    ++calls;
    error = "disk full";
    return false;
  });
  FlightData data(
      with({{"telemetry", "no/such/folder/t.csv"}, {"kml", "no/such/folder/t.kml"}, {"gpx", "t.gpx"}}, formats), err.f);
  fly(&data, 1, 30);
  fly(&data, 2, 30);
  EXPECT_EQ(calls, 2);  // the folder-less KML is left out from the start
  // One warning per output across 60 cycles and two runs, not one per cycle or per run.
  EXPECT_EQ(err.text(),
            "navsim: warning: cannot write the telemetry file 'no/such/folder/t.csv': No such file or directory\n"
            "navsim: warning: cannot write the track file 'no/such/folder/t.kml': No such file or directory\n"
            "navsim: warning: cannot write 't.gpx': disk full\n");
  // The flight ran all its cycles despite the failures.
  EXPECT_EQ(host.cycles, 60);
  // No folder was created on the way to the unwritable paths.
  EXPECT_FALSE(std::filesystem::exists("no"));
}

TEST(FlightDataOptions, CheckedAndStored) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> given;  // (name, value) in order
    std::string error;                                       // empty: accepted
  };
  const std::vector<Case> cases = {
      {{{"telemetry", "a.csv"}}, ""},
      {{{"track", "a.KML"}, {"track", "b.gpx"}}, ""},
      {{{"plot", "p.svg"}, {"nmea", "localhost:10110"}}, ""},
      {{{"nmea", "[::1]:7"}}, ""},
      {{{"telemetry", ""}}, "missing value after --telemetry"},
      {{{"track", "a.kml"}, {"track", "b.kml"}}, "--track .kml given twice"},
      {{{"track", "a.txt"}}, "the track must be a .kml or .gpx file: 'a.txt'"},
      {{{"plot", "a.jpg"}}, "the plot must be a .png or .svg file: 'a.jpg'"},
      {{{"nmea", "host"}}, "--nmea takes HOST:PORT, not 'host'"},
      {{{"nmea", "host:0"}}, "--nmea takes HOST:PORT, not 'host:0'"},
      {{{"nmea", ":80"}}, "--nmea takes HOST:PORT, not ':80'"},
      {{{"nmea", "h:65536"}}, "--nmea takes HOST:PORT, not 'h:65536'"},
  };
  // Each case starts from empty options and stops at its first refused pair, so later pairs are
  // never applied.
  for (const Case& c : cases) {
    DataOptions o;
    std::string error;
    for (const auto& [name, value] : c.given) {
      if (std::optional<std::string> e = setDataOption(name, value, o)) {
        error = *e;
        break;
      }
    }
    EXPECT_EQ(error, c.error) << c.given[0].first << " " << c.given[0].second;
    if (c.error.empty()) {
      // An accepted case leaves at least one output set.
      EXPECT_TRUE(o.any());
    }
  }
  DataOptions o;
  ASSERT_FALSE(setDataOption("track", "a.KML", o));
  ASSERT_FALSE(setDataOption("track", "b.gpx", o));
  // The extension picks which track path to return; "a.KML" is found by ".kml", so the match
  // ignores case.
  EXPECT_EQ(o.path("track", ".kml"), "a.KML");
  EXPECT_EQ(o.path("track", ".gpx"), "b.gpx");
  // An unset option gives a value that tests false.
  EXPECT_FALSE(o.path("telemetry") || o.path("plot") || o.path("nmea"));
}

TEST(Nmea, SentencesCarryTheirChecksumTimeAndPosition) {
  // The usual example sentence of the standard's descriptions.
  EXPECT_EQ(nmeaChecksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), 0x47);
  NmeaFix fix;
  fix.utcMs = 1797483967890;  // 2026-12-17 05:06:07.890 UTC
  fix.latitude = 47.33;
  fix.longitude = -121.89;
  fix.altitude = 299.96;
  fix.speedKmh = 18.52;
  fix.courseDeg = -90;
  // 47.33° is 47° and 0.33 × 60 = 19.8 minutes, so "4719.80000"; −121.89° is 121° 53.4' west;
  // altitude 299.96 prints as 300.0. The checksum is computed from the same body rather than
  // written out.
  EXPECT_EQ(ggaSentence(fix), "$GPGGA,050607.89,4719.80000,N,12153.40000,W,1,08,1.0,300.0,M,0.0,M,,*" +
                                  [] {
                                    char b[3];
                                    std::snprintf(b, 3, "%02X",
                                                  nmeaChecksum("GPGGA,050607.89,4719.80000,N,12153.40000,W,1,08,1.0,"
                                                               "300.0,M,0.0,M,,"));
                                    return std::string(b);
                                  }() + "\r\n");
  const std::string rmc = rmcSentence(fix);
  // 18.52 km/h / 1.852 = 10.00 knots, and a course of −90 prints as 270.0. The sentence is
  // compared up to its '*' only.
  EXPECT_EQ(rmc.substr(0, rmc.find('*')), "$GPRMC,050607.89,A,4719.80000,N,12153.40000,W,10.00,270.0,171226,,,A");
  // Minutes that round up to 60 carry into the degrees.
  fix.latitude = -(12 + 59.999999 / 60);
  // 3.5° is printed as "00330.00000", with three digits for the degrees of longitude.
  fix.longitude = 3.5;
  const std::string gga = ggaSentence(fix);
  EXPECT_NE(gga.find(",1300.00000,S,00330.00000,E,"), std::string::npos) << gga;
}

// A UDP socket on a free loopback port.
struct Listener {
  // The socket is made in the member initialiser, before the constructor binds it.
  int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
  int port = 0;
  Listener() {
    // A zero port asks the system to choose a free one; getsockname then reads back the port that
    // was chosen.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
  }
  ~Listener() {
    if (fd >= 0) ::close(fd);
  }
  // Every datagram that arrives until none has come for 300 ms.
  std::vector<std::string> receive() {
    std::vector<std::string> out;
    for (;;) {
      pollfd p{fd, POLLIN, 0};
      // A 300 ms silence, or a poll error, ends the reading.
      if (::poll(&p, 1, 300) <= 0) break;
      // A datagram longer than 512 bytes would be cut short by recv.
      char buf[512];
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n < 0) break;
      out.emplace_back(buf, static_cast<size_t>(n));
    }
    return out;
  }
};

TEST_F(FlightDataSample, NmeaDatagramsEverySimulatedSecondReadBackByGpsbabel) {
  Listener listener;
  const std::string target = "127.0.0.1:" + std::to_string(listener.port);
  {
    FlightData data(with({{"telemetry", "t.csv"}, {"nmea", target}}), err.f);
    // A fixed wall clock makes the sentence times the same on every run.
    data.wallClockMs = [] { return int64_t{1797483967000}; };  // 05:06:07 UTC at the first cycle
    // 52 cycles of 0.2 s make 10.4 s, enough for the fixes at 1 s through 10 s.
    fly(&data, 1, 52);
  }
  const std::vector<std::string> datagrams = listener.receive();
  ASSERT_EQ(datagrams.size(), 20u);  // 10 simulated seconds, a GGA and an RMC each
  std::string all;
  for (size_t i = 0; i < datagrams.size(); ++i) {
    const std::string& d = datagrams[i];
    // Even indices are GGA, odd ones RMC: each second sends a GGA and then an RMC.
    EXPECT_EQ(d.substr(0, 6), i % 2 ? "$GPRMC" : "$GPGGA");
    ASSERT_GE(d.size(), 5u);
    const size_t star = d.find('*');
    char hex[3];
    // The checksum covers the text between the leading '$' and the '*'.
    std::snprintf(hex, sizeof hex, "%02X", nmeaChecksum(d.substr(1, star - 1)));
    EXPECT_EQ(d.substr(star + 1), std::string(hex) + "\r\n") << d;
    all += d;
  }
  testing::writeFile("fixes.nmea", all);
  // gpsbabel reads the sentences as a track (-t) and writes unicsv with a header line; its error
  // output is kept for the failure message.
  ASSERT_EQ(std::system("gpsbabel -t -i nmea -f fixes.nmea -o unicsv -F fixes.csv 2>gpsbabel.err"), 0)
      << readFile("gpsbabel.err");
  std::vector<std::string> lines = split(readFile("fixes.csv"), '\n');
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  ASSERT_EQ(lines.size(), 11u) << readFile("fixes.csv");  // header and ten fixes
  const std::vector<std::string> head = split(lines[0], ',');
  const std::vector<std::string> first = split(lines[1], ',');
  const std::vector<std::string> last = split(lines[10], ',');
  // Finds the column by its header name; a missing column yields −1e9, so the NEAR checks fail
  // visibly.
  const auto field = [&](const std::vector<std::string>& r, const char* name) {
    const size_t k = std::find(head.begin(), head.end(), name) - head.begin();
    return k < r.size() ? num(r[k]) : -1e9;
  };
  const auto rows = readTable("t.csv");
  ASSERT_EQ(rows.size(), 52u);
  // Row 4 is cycle 5 at t = 1 s and row 49 is cycle 50 at t = 10 s, the first and last fixes.
  for (auto [fix, row] : {std::pair{&first, 4}, std::pair{&last, 49}}) {  // t = 1 s and 10 s
    EXPECT_NEAR(field(*fix, "Latitude"), num(rows[row].at("latitude_deg")), 1e-5);
    EXPECT_NEAR(field(*fix, "Longitude"), num(rows[row].at("longitude_deg")), 1e-5);
    // The sentences carry the altitude with one decimal, so rounding may move it by up to 0.05 m.
    EXPECT_NEAR(field(*fix, "Altitude"), num(rows[row].at("altitude_m")), 0.051);
  }
  EXPECT_NE(lines[1].find("05:06:07"), std::string::npos) << lines[1];  // start 05:06:06.8 + 1 s, whole seconds
  EXPECT_NE(lines[10].find("05:06:16"), std::string::npos) << lines[10];
}

TEST_F(FlightDataSample, AnUnreachableNmeaHostIsSkippedAfterOneWarning) {
  int port = 0;
  {
    Listener closed;  // a port that was free a moment ago
    port = closed.port;
  }
  FlightData data(with({{"nmea", "127.0.0.1:" + std::to_string(port)}}), err.f);
  fly(&data, 1, 60);
  const std::string e = err.text();
  // Sixty cycles produce at most one line of warning.
  EXPECT_LE(std::count(e.begin(), e.end(), '\n'), 1) << e;
  // The flight still ran all its cycles.
  EXPECT_EQ(host.cycles, 60);
}

TEST(FlightDataBatch, RunsWriteTheTableOfTheSession) {
  ScratchDir dir;
  // A one-row table written in place of the sample's Table1.txt.
  testing::writeFile("Table1.txt", "0\t0\t300\t60\t60\t0\t20\t3\t0\t0\r\n");
  testing::writeFile("cursor.txt", "2 260 110\n");  // on the stop zone after 2 s of each run
  BatchOptions o;
  o.fast = true;
  testing::typeSampleConditions(o, "500");  // over a plan of one leg
  // The buttons are pressed in this order, found by name.
  for (const char* name : {"conversion", "plan", "start", "old"}) o.presses.push_back(findButton(name));
  std::string error;
  ASSERT_TRUE(loadCursorFile("cursor.txt", o.cursor, error)) << error;
  DataOptions outputs;
  ASSERT_EQ(setDataOption("telemetry", "t.csv", outputs), std::nullopt);

  ErrStream err;
  // The batch's standard output goes to memory and is discarded.
  char* outBuf = nullptr;
  size_t outLen = 0;
  std::FILE* out = open_memstream(&outBuf, &outLen);
  NullBoard board;
  FlightData data(outputs, err.f);
  // FlightData is passed as the batch's observer, so both runs of the batch write to t.csv.
  const int status = runBatch(o, board, out, err.f, nullptr, &data);
  std::fclose(out);
  std::free(outBuf);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(err.text(), "");
  const auto rows = readTable("t.csv");
  ASSERT_EQ(rows.size(), 24u);  // 12 cycles each: the stop zone acts in the cycle after the cursor reaches it
  EXPECT_EQ(rows[11].at("run"), "start");
  // The second half of the table is the old run, and its time starts again at 0.2 s.
  EXPECT_EQ(rows[12].at("run"), "old");
  EXPECT_EQ(num(rows[12].at("t_s")), 0.2);
}

}  // namespace
}  // namespace navsim
