/*
 * Runs runBatch with a loader and saver that only record what they are given, so each test sets
 * files and the flags mapPresent and saveWorks, then checks the exit code, the lines written to
 * err and the saved picture's pixels.
 */
#include "navmap/core/batch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "mapfixture.h"

namespace navmap::test {
namespace {

class BatchTest : public TempDirTest {
 protected:
  // Presses are looked up by name and kept in the given order; the loader returns a 1439x602 grey
  // map unless mapPresent is false, and the saver fails with an error text when saveWorks is
  // false.
  int run(std::initializer_list<const char*> buttons, std::optional<std::string> snapshot = std::nullopt) {
    BatchOptions options{.snapshot = snapshot};
    for (const char* b : buttons) options.presses.push_back(findButton(b));
    BatchEnv env{[this](const std::string& name) -> std::optional<nav::Image> {
                   loads.push_back(name);
                   if (!mapPresent) return std::nullopt;
                   return nav::Image{1439, 602, std::vector<uint32_t>(size_t{1439} * 602, 0xFF808080u)};
                 },
                 [this](const nav::Image& image, const std::string& path) -> std::optional<std::string> {
                   saved = image;
                   savedPath = path;
                   if (saveWorks) return std::nullopt;
                   return "No such file or directory";
                 },
                 err};
    return runBatch(options, env);
  }
  // Row-major: pixel (x, y) is at y * width + x; only meaningful after a save has filled saved.
  uint32_t snapshotPixel(int x, int y) const { return saved.pixels[static_cast<size_t>(y) * saved.width + x]; }

  std::ostringstream err;
  bool mapPresent = true;
  bool saveWorks = true;
  std::vector<std::string> loads;
  nav::Image saved;
  std::string savedPath;
};

TEST_F(BatchTest, PressesRunInOrderOnOneStateAndSaveTheLastPicture) {
  writeFile("cheminspatial.txt", "0 0 0 0 0 0 0 0 0 0\n");
  writeFile("carte.txt", "0 0 500\n");
  EXPECT_EQ(run({"init", "view"}, "out.png"), 0);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(savedPath, "out.png");
  // The snapshot is the whole 1440x960 canvas, not just the map area.
  ASSERT_EQ(saved.width, 1440);
  ASSERT_EQ(saved.height, 960);
  EXPECT_EQ(snapshotPixel(0, 0), nav::toArgb(nav::clBtnFace));
  EXPECT_EQ(snapshotPixel(298, 234), nav::toArgb(nav::clYellow));  // route
  EXPECT_EQ(snapshotPixel(504, 316), nav::toArgb(nav::clBlue));    // (301, 237) -> (708, 395)
}

TEST_F(BatchTest, AFailedPressIsReportedAndTheNextOnesStillRun) {
  mapPresent = false;
  writeFile("carte.txt", "");
  // A failed press makes the run return 1, yet the later press still draws on the same canvas.
  EXPECT_EQ(run({"init", "view"}, "s.png"), 1);
  EXPECT_EQ(err.str(), "error: Impossible d'ouvrir le fichier monde4.bmp\n");
  EXPECT_EQ(snapshotPixel(700, 700), nav::toArgb(nav::clBlue));         // the background stays
  EXPECT_EQ(snapshotPixel(354, 197), nav::toArgb(nav::clLightGreen));   // (0, 0) -> (708, 395)

  // Clears the stream so only the second run's lines are compared; each failed press writes its
  // own line.
  err.str("");
  std::remove("carte.txt");
  EXPECT_EQ(run({"view", "view"}), 1);
  EXPECT_EQ(err.str(), "error: Fichier introuvable : carte.txt\nerror: Fichier introuvable : carte.txt\n");
}

TEST_F(BatchTest, ASnapshotThatCannotBeWrittenFails) {
  writeFile("carte.txt", "0 0 0");
  saveWorks = false;
  EXPECT_EQ(run({"view"}, "no/such/dir.png"), 1);
  // The saver's error text is appended after the path.
  EXPECT_EQ(err.str(), "error: cannot write the snapshot 'no/such/dir.png': No such file or directory\n");
}

}  // namespace
}  // namespace navmap::test
