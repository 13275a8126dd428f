// "suivi auto" without a window: a missing carte.txt is waited for, every
// other failure of "View later" still ends the step with its error.

#include "navmap/core/follow.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "mapfixture.h"

namespace navmap::test {
namespace {

namespace fs = std::filesystem;

class FollowTest : public TempDirTest {
 protected:
  // The step's outcome: "drawn", "waiting", or the message of its error.
  std::string step() {
    try {
      return followStep(form) == FollowStep::Drawn ? "drawn" : "waiting";
    } catch (const nav::ClickError& e) {
      return e.what();
    }
  }

  RecordingCanvas canvas{kNotOnTheMap};
  TForm1 form{canvas, [](const std::string&) { return std::optional<nav::Image>(); }};
};

TEST_F(FollowTest, OnlyAMissingPositionFileIsWaitedFor) {
  const struct {
    const char* name;
    void (*make)();
    std::string outcome;
    size_t lines;  // drawn by the step
  } cases[] = {
      {"missing", [] {}, "waiting", 0},
      {"a position", [] { writeFile("carte.txt", "47.33 -121.89 500\n"); }, "drawn", 1},
      {"a folder", [] { fs::create_directory("carte.txt"); }, "Accès refusé : carte.txt", 0},
      {"a pipe", [] { ASSERT_EQ(::mkfifo("carte.txt", 0644), 0); }, "Erreur de lecture : carte.txt", 0},
      {"not a number", [] { writeFile("carte.txt", "47.33 ouest 500\n"); }, "Entrée numérique non valide : carte.txt", 0},
      {"off every pixel", [] { writeFile("carte.txt", "1e300 0 0\n"); }, "Opération en virgule flottante incorrecte", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all("carte.txt");
    c.make();
    canvas.calls.clear();
    canvas.moveTo(17, 19);
    EXPECT_EQ(step(), c.outcome);
    EXPECT_EQ(canvas.calls.size(), c.lines);
    if (c.lines == 0) {
      EXPECT_EQ(canvas.penPos(), (nav::TPoint{17, 19}));
    }
  }
}

// The following goes on across a wait: the first segment once the file is
// there starts where the track stood, and a file that goes away is waited
// for again.
TEST_F(FollowTest, TheTrackResumesWhereItStoodOnceTheFileAppears) {
  writeFile("carte.txt", "47.33 -121.89 500\n");
  ASSERT_EQ(step(), "drawn");
  fs::remove("carte.txt");
  EXPECT_EQ(step(), "waiting");
  EXPECT_EQ(step(), "waiting");
  writeFile("carte.txt", "0 0 500\n");
  EXPECT_EQ(step(), "drawn");
  ASSERT_EQ(canvas.calls.size(), 2u);
  EXPECT_EQ(canvas.calls[1].from, (nav::TPoint{301, 237}));
  EXPECT_EQ(canvas.calls[1].to, (nav::TPoint{708, 395}));
}

TEST_F(FollowTest, StatusSaysWhatTheMapShows) {
  EXPECT_EQ(followStatus(FollowStep::Waiting, form), "en attente de carte.txt");
  const struct {
    double latitude, longitude, speed;
    const char* status;
  } cases[] = {
      {47.33, -121.89, 500, "suivi auto : 47,3300° N, 121,8900° O, 500 km/h"},
      {-33.87, 151.21, 28999.6, "suivi auto : 33,8700° S, 151,2100° E, 29000 km/h"},
      {0, 0, 0, "suivi auto : 0,0000° N, 0,0000° E, 0 km/h"},
      {47.330049, -121.890051, 0.4, "suivi auto : 47,3300° N, 121,8901° O, 0 km/h"},
      {47.33, 238.11, -0.3, "suivi auto : 47,3300° N, 238,1100° E, 0 km/h"},
  };
  for (const auto& c : cases) {
    form.coord[1] = c.latitude;
    form.coord[2] = c.longitude;
    form.coord[3] = c.speed;
    EXPECT_EQ(followStatus(FollowStep::Drawn, form), c.status);
    // With a decimal point, as under a locale that writes one.
    std::string pointed = c.status;
    for (char& ch : pointed)
      if (ch == ',' && &ch != pointed.data() && std::isdigit(static_cast<unsigned char>((&ch)[1]))) ch = '.';
    EXPECT_EQ(followStatus(FollowStep::Drawn, form, '.'), pointed);
  }
}

}  // namespace
}  // namespace navmap::test
