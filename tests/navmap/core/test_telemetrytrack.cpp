// The whole track of a navsim telemetry file drawn after "init": the drawing,
// the pen left as "init" left it, and the bad files that must not stop "init".

#include "navmap/core/telemetrytrack.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/speedband.h"
#include "common/telemetry.h"
#include "mapfixture.h"
#include "navmap/core/batch.h"
#include "navmap/core/mapform.h"

namespace navmap::test {
namespace {

std::string header() {
  std::string h;
  for (const nav::TelemetryColumn& c : nav::kTelemetryColumns) h += std::string(h.empty() ? "" : ",") + c.name;
  return h + "\r\n";
}

// A row with the given position and speed; every other field a plain number.
std::string row(double lat, double lon, double speed) {
  std::ostringstream s;
  s.precision(17);
  s << "start";
  for (size_t i = 1; i < nav::kTelemetryColumns.size(); ++i) {
    const std::string c = nav::kTelemetryColumns[i].name;
    s << ',' << (c == "latitude_deg" ? lat : c == "longitude_deg" ? lon : c == "speed_kmh" ? speed : 1.0);
  }
  s << "\r\n";
  return s.str();
}

// A long flight east then south: blue at 500 km/h, then fuchsia at 5000 km/h.
std::string longFlight() {
  std::string text = header();
  for (int i = 0; i <= 40; ++i) text += row(47.33, -121.89 + i * 0.5, 500);       // to 101.89 W
  for (int i = 1; i <= 40; ++i) text += row(47.33 - i * 0.5, -101.89, 5000);      // to 27.33 N
  return text;
}

TEST(TelemetryTrack, SegmentsTakeTheSpeedColourAndThePenIsPutBack) {
  RecordingCanvas canvas{kNotOnTheMap};
  canvas.setPenColor(nav::clYellow);
  canvas.setPenWidth(3);
  canvas.moveTo(11, 22);
  const std::vector<TrackPosition> pts = {{47.33, -121.89, 10},  {47.33, -121.89, 10},  // one pixel
                                          {47.33, -111.89, 500}, {40.0, -111.89, 5000},
                                          {30.0, -111.89, 40000}};
  drawTrack(canvas, pts);
  ASSERT_EQ(canvas.calls.size(), 3u);  // the repeated pixel draws nothing
  EXPECT_EQ(canvas.calls[0].from, trackPixel(47.33, -121.89));
  EXPECT_EQ(canvas.calls[0].to, trackPixel(47.33, -111.89));
  const nav::TColor expected[] = {nav::clBlue, nav::clFuchsia, nav::clRed};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(canvas.calls[i].pen, expected[i]);
    EXPECT_EQ(canvas.calls[i].width, 5);
  }
  EXPECT_EQ(canvas.penColor(), nav::clYellow);
  EXPECT_EQ(canvas.penWidth(), 3);
  EXPECT_EQ(canvas.penPos(), (nav::TPoint{11, 22}));
}

TEST(TelemetryTrack, AFlightWithinOnePixelStillShows) {
  RecordingCanvas canvas{kNotOnTheMap};
  drawTrack(canvas, {{47.33, -121.89, 500}, {47.3301, -121.8901, 12}});
  ASSERT_EQ(canvas.calls.size(), 1u);
  EXPECT_EQ(canvas.calls[0].pen, nav::clLightGreen);
  EXPECT_NE(canvas.calls[0].from, canvas.calls[0].to);
}

class TrackBatch : public TempDirTest {
 protected:
  // Batch mode with the options of a command line: "--batch", then pairs
  // --press BUTTON, --snapshot FILE.png, --telemetry FILE.csv.
  int run(const std::vector<std::string>& args) {
    err.str("");
    BatchOptions options;
    for (size_t i = 1; i + 1 < args.size(); i += 2) {
      const std::string& value = args[i + 1];
      if (args[i] == "--press") {
        options.presses.push_back(findButton(value));
      } else if (args[i] == "--snapshot") {
        options.snapshot = value;
      } else {
        EXPECT_EQ(args[i], "--telemetry");
        options.telemetry = value;
      }
    }
    BatchEnv env{[](const std::string&) -> std::optional<nav::Image> {
                   return nav::Image{1439, 602, std::vector<uint32_t>(size_t{1439} * 602, 0xFF808080u)};
                 },
                 [this](const nav::Image& image, const std::string&) -> std::optional<std::string> {
                   saved = image;
                   return std::nullopt;
                 },
                 err};
    return runBatch(options, env);
  }
  uint32_t pixel(int x, int y) const { return saved.pixels[static_cast<size_t>(y) * saved.width + x]; }
  long count(nav::TColor c) const {
    long n = 0;
    for (uint32_t p : saved.pixels) n += p == nav::toArgb(c);
    return n;
  }

  std::ostringstream err;
  nav::Image saved;
};

TEST_F(TrackBatch, InitDrawsTheWholeTrackInSpeedColours) {
  writeFile("cheminspatial.txt", "0 0 0 0 0 0 0 0 0 0\n");
  writeFile("flight.csv", longFlight());
  ASSERT_EQ(run({"--batch", "--press", "init", "--snapshot", "plain.png"}), 0);
  EXPECT_EQ(count(nav::clFuchsia), 0);
  ASSERT_EQ(run({"--batch", "--telemetry", "flight.csv", "--press", "init", "--snapshot", "t.png"}), 0);
  EXPECT_EQ(err.str(), "");
  // Along the eastward leg, blue; along the southward one, fuchsia.
  const nav::TPoint mid1 = trackPixel(47.33, -111.89), mid2 = trackPixel(37.33, -101.89);
  EXPECT_EQ(pixel(mid1.x, mid1.y), nav::toArgb(nav::clBlue));
  EXPECT_EQ(pixel(mid2.x, mid2.y), nav::toArgb(nav::clFuchsia));
  EXPECT_GT(count(nav::clFuchsia), 20);

  // "View later" goes on from where "init" leaves the pen, as without a track.
  writeFile("carte.txt", "0 0 500\n");
  ASSERT_EQ(run({"--batch", "--press", "init", "--press", "view", "--snapshot", "v.png"}), 0);
  const nav::Image viewPlain = saved;
  ASSERT_EQ(run({"--batch", "--telemetry", "flight.csv", "--press", "init", "--press", "view", "--snapshot", "v.png"}), 0);
  for (size_t i = 0; i < saved.pixels.size(); ++i) {
    // Wherever the track did not draw, the picture is the plain one.
    if (saved.pixels[i] != nav::toArgb(nav::clBlue) && saved.pixels[i] != nav::toArgb(nav::clFuchsia)) {
      ASSERT_EQ(saved.pixels[i], viewPlain.pixels[i]) << "pixel " << i;
    }
  }
}

// Files written before the cycle column was added read as before: the reader
// takes the columns by name, whichever are there.
TEST_F(TrackBatch, FilesWithAndWithoutTheCycleColumnReadAlike) {
  const auto withoutColumn = [](const std::string& text, const std::string& column) {
    // The header names the column; each row drops the field at its place.
    std::istringstream in(text);
    std::string out;
    long index = -1;
    for (std::string line; std::getline(in, line);) {
      std::vector<std::string> fields(1);
      for (char c : line) {
        if (c == ',')
          fields.emplace_back();
        else if (c != '\r')
          fields.back() += c;
      }
      if (index < 0) index = std::find(fields.begin(), fields.end(), column) - fields.begin();
      fields.erase(fields.begin() + index);
      std::string joined;
      for (const std::string& f : fields) joined += (joined.empty() ? "" : ",") + f;
      out += joined + "\r\n";
    }
    return out;
  };
  const std::string full = longFlight();
  ASSERT_NE(full.find(",cycle,"), std::string::npos);
  writeFile("with.csv", full);
  writeFile("without.csv", withoutColumn(full, "cycle"));
  const TelemetryTrack with = readTelemetryTrack("with.csv"), without = readTelemetryTrack("without.csv");
  EXPECT_EQ(with.problem, "");
  EXPECT_EQ(without.problem, "");
  ASSERT_EQ(with.points.size(), 81u);
  ASSERT_EQ(without.points.size(), with.points.size());
  for (size_t i = 0; i < with.points.size(); ++i) {
    EXPECT_EQ(without.points[i].latitude, with.points[i].latitude) << i;
    EXPECT_EQ(without.points[i].longitude, with.points[i].longitude) << i;
    EXPECT_EQ(without.points[i].speed, with.points[i].speed) << i;
  }
}

TEST_F(TrackBatch, BadFilesAreReportedOnceAndInitStillDrawsMapAndRoute) {
  writeFile("cheminspatial.txt", "0 0 0 0 0 0 0 0 0 0\n");
  std::string junk(10 << 20, '\0');
  std::mt19937 rng(7);
  for (char& c : junk) c = static_cast<char>(rng());
  std::string junkLines;
  for (int i = 0; i < 200000; ++i) junkLines += "1,2,3,4\n";
  const std::string good = longFlight();
  std::string notANumber = row(47.25, -121.89, 5);
  notANumber.replace(notANumber.find("47.25"), 5, "47.2x");
  struct Case {
    const char* name;
    std::string content;  // not written for the missing file
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"empty", "", "empty"},
      {"header only, cut", header().substr(0, 30), "unknown column"},
      {"truncated mid-row", good.substr(0, good.size() - 40),
       "line 82: expected " + std::to_string(nav::kTelemetryColumns.size()) + " fields"},
      {"unknown column", "run,t_s,latitude_deg,longitude_deg,speed_kmh,colour\r\nstart,0,1,2,3,4\r\n", "unknown column 'colour'"},
      {"missing column", "run,t_s,latitude_deg,speed_kmh\r\nstart,0,47,3\r\n", "missing column 'longitude_deg'"},
      {"not a number", header() + notANumber, "line 2: a position or speed"},
      {"off the map", header() + row(1e300, -121.89, 5), "line 2: a position off the map"},
      {"10 MB of junk", junk, "telemetry file"},
      {"junk lines", junkLines, "unknown column '1'"},
      {"missing file", "", "cannot be opened"},
  };
  ASSERT_EQ(run({"--batch", "--press", "init", "--snapshot", "plain.png"}), 0);
  const nav::Image plain = saved;
  for (const Case& c : cases) {
    const std::string file = std::string("bad-") + std::to_string(&c - cases.data()) + ".csv";
    if (std::string(c.name) != "missing file") writeFile(file, c.content);
    EXPECT_EQ(run({"--batch", "--telemetry", file, "--press", "init", "--snapshot", "s.png"}), 1) << c.name;
    const std::string e = err.str();
    EXPECT_EQ(e.rfind("error: telemetry file '" + file + "': ", 0), 0u) << c.name << ": " << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << c.name << ": " << e;
    EXPECT_EQ(std::count(e.begin(), e.end(), '\n'), 1) << c.name << ": " << e;
    // The map and the route are there; only a truncated file adds the rows before the cut.
    if (std::string(c.name) != "truncated mid-row") {
      EXPECT_TRUE(saved.pixels == plain.pixels) << c.name;
    } else {
      const nav::TPoint mid = trackPixel(37.33, -101.89);
      EXPECT_EQ(pixel(mid.x, mid.y), nav::toArgb(nav::clFuchsia));
    }
  }
}

// Files that once stopped or hurt navmap, each now the file error of its line
// (or of its header), after what comes before it is drawn; the message quotes
// the file's text so that no byte of it reaches the terminal raw.
TEST_F(TrackBatch, HostileFilesEndOnTheirLineAfterTheRowsBefore) {
  writeFile("cheminspatial.txt", "0 0 0 0 0 0 0 0 0 0\n");
  const std::string good = longFlight();  // 81 rows: lines 2 to 82
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  std::string escaped = header();
  escaped.replace(escaped.find("leg"), 3, "\033[2J\033]0;x\a\r");  // clears the screen, names the terminal
  std::string escapedField = row(47.25, -121.89, 5);
  escapedField.replace(escapedField.find("47.25"), 5, "\x1b[31m\xc2\x9b" "2J");  // red, then a C1 control in UTF-8
  const auto sparse = [](const std::string& name, const std::string& start) {
    // 2 GB without a line end, holding no disk.
    writeFile(name, start);
    ASSERT_EQ(::truncate(name.c_str(), off_t{2} << 30), 0);
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& file)> make;
    std::string reason;
    bool trackDrawn;  // the rows before the bad one are on the picture
  };
  const std::vector<Case> cases = {
      {"nan latitude after good rows", [&](const std::string& f) { writeFile(f, good + row(nan, -101.89, 5000)); },
       "line 83: a position or speed that is not a finite number: latitude_deg 'nan'", true},
      {"inf speed after good rows", [&](const std::string& f) { writeFile(f, good + row(27.0, -101.89, inf)); },
       "line 83: a position or speed that is not a finite number: speed_kmh 'inf'", true},
      {"-nan longitude first", [&](const std::string& f) { writeFile(f, header() + row(47.0, -nan, 5) + good.substr(header().size())); },
       "line 2: a position or speed that is not a finite number: longitude_deg '-nan'", false},
      {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0644), 0); },
       "cannot be opened: not a plain file", false},
      {"a folder", [](const std::string& f) { std::filesystem::create_directory(f); }, "cannot be opened: a folder", false},
      {"2 GB without a line end", [&](const std::string& f) { sparse(f, ""); },
       "no header row of telemetry columns (no line end in its first 4096 bytes)", false},
      {"2 GB row without a line end", [&](const std::string& f) { sparse(f, good); }, "line 83: longer than 4096 bytes",
       true},
      {"escape sequences in the header", [&](const std::string& f) { writeFile(f, escaped + good); },
       "unknown column '\\x1b[2J\\x1b]0;x\\x07\\x0d'", false},
      {"escape sequences in a position", [&](const std::string& f) { writeFile(f, good + escapedField); },
       "line 83: a position or speed that is not a number: latitude_deg '\\x1b[31m\\xc2\\x9b2J'", true},
  };
  ASSERT_EQ(run({"--batch", "--press", "init", "--snapshot", "plain.png"}), 0);
  const nav::Image plain = saved;
  const nav::TPoint mid = trackPixel(37.33, -101.89);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = std::string("hostile-") + std::to_string(&c - cases.data()) + ".csv";
    c.make(file);
    rusage before{};
    ::getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(run({"--batch", "--telemetry", file, "--press", "init", "--snapshot", "s.png"}), 1);
    rusage after{};
    ::getrusage(RUSAGE_SELF, &after);
    const std::string e = err.str();
    EXPECT_EQ(e, "error: telemetry file '" + file + "': " + c.reason + "\n");
    for (char ch : e.substr(0, e.size() - 1)) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << e;
    // Reading stops at the cap: the peak memory grows by far less than the file.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 16 * 1024) << "kB";
    if (c.trackDrawn) {
      EXPECT_EQ(pixel(mid.x, mid.y), nav::toArgb(nav::clFuchsia));
    } else {
      EXPECT_TRUE(saved.pixels == plain.pixels);
    }
  }
}

}  // namespace
}  // namespace navmap::test
