// The session files that outside programs read: GPX and KML read back by
// gpsbabel and checked by xmllint, the plot's picture, and the map window's
// whole track after "init".

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QFile>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/qt/qtsupport.h"
#include "common/speedband.h"
#include "common/telemetry.h"
#include "navmap/core/mapform.h"
#include "navmap/app/mapwindow.h"
#include "navsim/app/mainwindow.h"
#include "navsim/core/batch.h"
#include "navsim/core/board.h"
#include "navsim/core/buttons.h"
#include "navsim/outputs/flightdata.h"
#include "navsim/outputs/outputs.h"
#include "navsim/widgets/flightcolours.h"
#include "navsim/outputs/qt/flightplot.h"
#include "navsim/outputs/qt/sessionfiles.h"
#include "qtfixture.h"
#include "samplefixture.h"

namespace navsim {
namespace {

using testing::ensureApplication;

std::string readText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> splitText(const std::string& s, char sep) {
  std::vector<std::string> out(1);
  for (char c : s) {
    if (c == sep) {
      out.emplace_back();
    } else if (c != '\r') {
      out.back().push_back(c);
    }
  }
  if (out.back().empty()) out.pop_back();
  return out;
}

double number(const std::string& s) {
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  return v;
}

// Runs a command; its exit status.
int sh(const std::string& command) { return std::system((command + " 2>>tools.err").c_str()); }

// Points gpsbabel reads from a file: [latitude, longitude] of each track point.
std::vector<std::pair<double, double>> gpsbabelTrack(const std::string& format, const std::string& file) {
  std::vector<std::pair<double, double>> pts;
  EXPECT_EQ(sh("gpsbabel -t -i " + format + " -f " + file + " -o unicsv -F " + file + ".csv"), 0)
      << readText("tools.err");
  const std::vector<std::string> lines = splitText(readText(file + ".csv"), '\n');
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::vector<std::string> f = splitText(lines[i], ',');
    if (f.size() >= 3) pts.push_back({number(f[1]), number(f[2])});
  }
  return pts;
}

class SessionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    registerQtOutputs();  // as the program does at its start
    testing::copySamplePlan();
  }
  // The sample flight in batch mode: a start run of 400 s, then 100 s of the
  // old regulation, with the given data options.
  int fly(std::vector<std::string> extra, std::string& err) {
    std::ofstream("cursor.txt") << "400 260 110\n";
    BatchOptions o;
    o.fast = true;
    testing::typeSampleConditions(o, "500");
    std::string error;
    EXPECT_TRUE(loadCursorFile("cursor.txt", o.cursor, error)) << error;
    for (const char* name : {"conversion", "plan", "start"}) o.presses.push_back(findButton(name));
    // The extra options in pairs: --press BUTTON, --snapshot FILE.png or a flight data option.
    DataOptions outputs;
    for (size_t i = 0; i + 1 < extra.size(); i += 2) {
      const std::string name = extra[i].substr(2);
      const std::string& value = extra[i + 1];
      if (name == "press") {
        o.presses.push_back(findButton(value));
      } else if (name == "snapshot") {
        o.snapshot = value;
      } else {
        EXPECT_EQ(setDataOption(name, value, outputs), std::nullopt) << name;
      }
    }
    NullBoard board;
    std::FILE* out = std::fopen("console.txt", "wb");
    std::FILE* e = std::fopen("err.txt", "wb");
    std::unique_ptr<FlightData> data;
    if (outputs.any()) data = std::make_unique<FlightData>(outputs, e);
    const int status = runBatch(o, board, out, e, nav::savePng, data.get());
    data.reset();
    std::fclose(out);
    std::fclose(e);
    err = readText("err.txt");
    return status;
  }
  testing::ScratchDir dir_;
};

TEST_F(SessionFiles, TracksReadBackByGpsbabelAndValidXml) {
  std::string err;
  ASSERT_EQ(fly({"--telemetry", "t.csv", "--track", "t.gpx", "--track", "t.kml", "--plot", "p.svg"}, err), 0);
  EXPECT_EQ(err, "");
  const std::vector<std::string> rows = splitText(readText("t.csv"), '\n');
  ASSERT_EQ(rows.size(), 2003u);  // header and 2002 cycles (the stop zone acts two cycles on)
  const std::vector<std::string> header = splitText(rows[0], ',');
  const auto at = [&](const char* name) { return std::find(header.begin(), header.end(), name) - header.begin(); };
  const auto latLon = [&](const std::string& row) {
    const std::vector<std::string> f = splitText(row, ',');
    return std::pair{number(f[at("latitude_deg")]), number(f[at("longitude_deg")])};
  };
  EXPECT_EQ(sh("xmllint --noout t.gpx t.kml p.svg"), 0) << readText("tools.err");

  const auto gpx = gpsbabelTrack("gpx", "t.gpx");
  ASSERT_EQ(gpx.size(), 2002u);
  const auto kml = gpsbabelTrack("kml", "t.kml");
  ASSERT_GE(kml.size(), 2002u);  // a stretch in a new speed band repeats the point before it
  for (const auto* track : {&gpx, &kml}) {
    EXPECT_NEAR(track->front().first, latLon(rows[1]).first, 1e-6);
    EXPECT_NEAR(track->front().second, latLon(rows[1]).second, 1e-6);
    EXPECT_NEAR(track->back().first, latLon(rows.back()).first, 1e-6);
    EXPECT_NEAR(track->back().second, latLon(rows.back()).second, 1e-6);
  }
  // The plan's five waypoints up to its hold, as points of the KML.
  ASSERT_EQ(sh("gpsbabel -i kml -f t.kml -o unicsv -F w.csv"), 0);
  const std::vector<std::string> waypoints = splitText(readText("w.csv"), '\n');
  ASSERT_EQ(waypoints.size(), 6u);
  EXPECT_NE(waypoints[5].find("\"leg 5\""), std::string::npos) << waypoints[5];
  // Time of a GPX point: the run's start plus its run time, UTC.
  const std::string gpxText = readText("t.gpx");
  EXPECT_NE(gpxText.find("<trk>"), std::string::npos);
  EXPECT_NE(gpxText.find("Z</time>"), std::string::npos);
}

// The plot is the flight view's figure at the session's end: every line of
// the graphs, the time cursor at the end, the plan with its capture circles,
// the track in the speed colours and the vehicle where the flight ended.
TEST_F(SessionFiles, ThePlotIsTheFlightViewAtTheSessionsEnd) {
  std::string err;
  ASSERT_EQ(fly({"--press", "old", "--plot", "p.png"}, err), 0);
  EXPECT_EQ(err, "");
  QImage image(QStringLiteral("p.png"));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), QSize(kPlotWidth, kPlotHeight));
  // Pixels near a colour, left of the graphs (the plan view) or right of it.
  const int graphsFrom = kPlotWidth * 2 / 5;
  const auto count = [&](const QColor& c, bool graphs) {
    long n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = graphs ? graphsFrom : 0; x < (graphs ? image.width() : graphsFrom - 10); ++x) {
        const QRgb p = image.pixel(x, y);
        n += std::abs(qRed(p) - c.red()) + std::abs(qGreen(p) - c.green()) + std::abs(qBlue(p) - c.blue()) < 24;
      }
    return n;
  };
  struct Part {
    const char* name;
    QColor colour;
    bool graphs;
  };
  std::vector<Part> parts = {{"altitude", FlightColours::altitude, true},
                             {"horizontal speed", FlightColours::horizontal, true},
                             {"vertical speed", FlightColours::vertical, true},
                             {"mass", FlightColours::mass, true},
                             {"oxidiser", FlightColours::oxidiser, true},
                             {"fuel", FlightColours::fuel, true},
                             {"time cursor", FlightColours::cursor, true},
                             {"capture circles", FlightColours::capture, false},
                             {"vehicle", FlightColours::vehicle, false},
                             {"track 18 to 1083 km/h", QColor::fromRgb(nav::toArgb(nav::clBlue)), false}};
  for (int i = 0; i < kEngineCount; ++i) parts.push_back({"an engine's command", FlightColours::engines[i], true});
  for (const Part& p : parts) EXPECT_GT(count(p.colour, p.graphs), 40) << p.name;

  // The time cursor at the session's end: the rightmost column of its red
  // in every graph, so a long red line near the right edge.
  int cursorX = -1;
  for (int x = image.width() - 1; x >= graphsFrom && cursorX < 0; --x) {
    int red = 0;
    for (int y = 0; y < image.height(); ++y) {
      const QRgb p = image.pixel(x, y);
      red += qRed(p) > 150 && qGreen(p) < 70 && qBlue(p) < 70;
    }
    if (red > image.height() / 4) cursorX = x;
  }
  EXPECT_GT(cursorX, image.width() - 120) << "no cursor down the graphs at the end";
}

// The KML of a run through the four speed bands: each band's style has the
// map's colour of that band in KML's aabbggrr order, each stretch takes the
// style of its speed, and the stretches are named by run times to the tenth
// of a second, as the runs say them.
TEST_F(SessionFiles, KmlStretchesTakeTheMapsBandColoursAndRunTimes) {
  FlightSession session;
  session.runs.push_back({"start", 0, {}});
  const double speeds[] = {5, 500, 5000, 40000};  // one in each band, slow to fast
  double t = 0;
  for (int band = 0; band < 4; ++band)
    for (int k = 0; k < 41; ++k) {
      t += 0.2;  // as the runs add their cycles: 24.599999999999945 after 123
      FlightSample p;
      p.t = t;
      p.speed = speeds[band];
      p.latitude = 47.33 + 0.001 * session.runs[0].points.size();
      p.longitude = -121.89;
      session.runs[0].points.push_back(p);
    }
  std::string error;
  ASSERT_TRUE(writeKml(session, "t.kml", error)) << error;
  EXPECT_EQ(sh("xmllint --noout t.kml"), 0) << readText("tools.err");

  // The colour the map draws band b in, as KML writes it: opaque, blue, green, red.
  const auto kmlColour = [](int band) {
    const QRgb argb = nav::toArgb(nav::kSpeedBands[band].colour);
    return QString::asprintf("ff%02x%02x%02x", qBlue(argb), qGreen(argb), qRed(argb));
  };
  ASSERT_EQ(kmlColour(1), QStringLiteral("ffff0000"));  // the map's blue

  std::map<QString, QString> styleColour;  // style id to colour
  std::vector<std::pair<QString, QString>> stretches;  // placemark name, its style's id
  QFile file(QStringLiteral("t.kml"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  QString style, placemark;
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    const QStringView name = xml.name();
    if (name == u"Style") {
      style = xml.attributes().value(QStringLiteral("id")).toString();
    } else if (name == u"color") {
      styleColour[style] = xml.readElementText();
    } else if (name == u"name") {
      placemark = xml.readElementText();
    } else if (name == u"styleUrl") {
      stretches.push_back({placemark, xml.readElementText().mid(1)});
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  ASSERT_EQ(styleColour.size(), 4u);
  ASSERT_EQ(stretches.size(), 4u);
  const char* names[] = {"run 1: start, 0.2 s to 8.2 s", "run 1: start, 8.4 s to 16.4 s",
                         "run 1: start, 16.6 s to 24.6 s", "run 1: start, 24.8 s to 32.8 s"};
  for (int band = 0; band < 4; ++band) {
    SCOPED_TRACE(band);
    EXPECT_EQ(stretches[band].first.toStdString(), names[band]);
    EXPECT_EQ(styleColour[stretches[band].second].toStdString(), kmlColour(band).toStdString());
  }
}

TEST_F(SessionFiles, AnOutputInAMissingFolderIsOneWarningAndNothingElse) {
  std::string err;
  ASSERT_EQ(fly({"--snapshot", "s.png"}, err), 0);
  const std::string console = readText("console.txt");
  const std::string snapshot = readText("s.png");
  std::filesystem::remove("s.png");
  ASSERT_EQ(fly({"--snapshot", "s.png", "--plot", "missing/p.png", "--track", "t.gpx"}, err), 0);
  EXPECT_EQ(err, "navsim: warning: cannot write the plot 'missing/p.png': No such file or directory\n");
  EXPECT_EQ(readText("console.txt"), console);
  EXPECT_EQ(readText("s.png"), snapshot);
  EXPECT_TRUE(std::filesystem::exists("t.gpx"));
  EXPECT_FALSE(std::filesystem::exists("missing"));
}

// The map window draws the whole track of its telemetry file on each "init",
// and shows one error box for a file it cannot use.
TEST_F(SessionFiles, MapWindowDrawsTheTrackOnInit) {
  std::ofstream("cheminspatial.txt") << "0 0 0 0 0 0 0 0 0 0\n";
  std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/monde4.bmp", "monde4.bmp");
  std::string header;
  for (const nav::TelemetryColumn& c : nav::kTelemetryColumns) header += std::string(header.empty() ? "" : ",") + c.name;
  std::string csv = header + "\r\n";
  for (int i = 0; i <= 20; ++i) {
    std::ostringstream row;
    row << "start";
    for (size_t k = 1; k < nav::kTelemetryColumns.size(); ++k) {
      const std::string name = nav::kTelemetryColumns[k].name;
      row << ',' << (name == "latitude_deg" ? 47.33 - i : name == "longitude_deg" ? -121.89 : name == "speed_kmh" ? 5000.0 : 0.0);
    }
    csv += row.str() + "\r\n";
  }
  std::ofstream("t.csv", std::ios::binary) << csv;
  std::ofstream("bad.csv", std::ios::binary) << header.substr(0, 20);

  std::vector<std::string> errors;
  const nav::ErrorBoxHook old = nav::setErrorBoxHook([&](QWidget*, const std::string& m) { errors.push_back(m); });
  for (const char* file : {"t.csv", "bad.csv"}) {
    navmap::MapWindow window(nav::loadBitmap);
    window.setTelemetryFile(file);
    window.findChild<QPushButton*>("Button2")->click();
    const nav::TPoint mid = navmap::trackPixel(37.33, -121.89);
    EXPECT_EQ(window.canvas().pixel(mid.x, mid.y) == nav::toArgb(nav::clFuchsia), std::string(file) == "t.csv");
    const nav::TPoint route = {298, 234};
    EXPECT_EQ(window.canvas().pixel(route.x, route.y), nav::toArgb(nav::clYellow)) << file;
  }
  nav::setErrorBoxHook(old);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("telemetry file 'bad.csv': unknown column", 0), 0u) << errors[0];
}

}  // namespace
}  // namespace navsim
