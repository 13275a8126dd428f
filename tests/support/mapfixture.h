#pragma once
// Test helpers of the map viewer: a working folder of its own, the recording
// canvas as the map draws, and a reader of uncompressed Windows bitmaps.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/canvas.h"
#include "recordingcanvas.h"
#include "scratchdir.h"

namespace navmap::test {

// The map's canvas draws lines, rectangles and the map's picture: an ellipse
// or a polygon fails the test (RecordingCanvas{kNotOnTheMap}).
inline const std::vector<DrawCall::Kind> kNotOnTheMap = {DrawCall::Ellipse, DrawCall::Polygon};

// Runs each test in a scratch folder of its own.
class TempDirTest : public ::testing::Test {
 protected:
  static void writeFile(const std::string& name, const std::string& content);

  ScratchDir dir_;
};

// An uncompressed 8-bit (palette) or 24-bit Windows bitmap as 0xAARRGGBB
// pixels, top row first; empty when it is not one.
std::optional<nav::Image> readBmp(const std::string& path);

// Path of a file of the source tree.
std::string sourcePath(const std::string& relative);

}  // namespace navmap::test
