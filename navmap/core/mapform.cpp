#include "navmap/core/mapform.h"

#include <cerrno>
#include <cmath>
#include <utility>

#include "common/fpfault.h"
#include "common/numreader.h"
#include "common/speedband.h"

namespace navmap {

namespace {

// Reads a text file of the working folder whole, for reading numbers; a file
// that cannot be opened or read ends the click with a message naming it.
nav::NumberReader openText(const char* name) {
  int error = 0;
  std::optional<nav::NumberReader> reader = nav::NumberReader::open(name, &error);
  if (reader) return std::move(*reader);
  if (error == ENOENT || error == ENOTDIR) throw FileNotFound(fileError(kFileNotFound, name));
  const char* text = kReadError;
  if (error == EACCES || error == EPERM || error == EISDIR) text = kAccessDenied;
  throw nav::ClickError(fileError(text, name));
}

// Reads one number; the end of the file reads as 0, a token that is not a
// number ends the click.
void readReal(nav::NumberReader& reader, double& value, const char* name) {
  double v = 0;
  if (reader.read(v) == nav::NumberReader::Result::NotANumber) throw nav::ClickError(fileError(kNotANumber, name));
  value = v;
}

}  // namespace

std::string fileError(const char* text, const char* fileName) { return std::string(text) + " : " + fileName; }

TForm1::TForm1(nav::Canvas& canvas, BitmapLoader loadBitmap)
    : canvas_(canvas), loadBitmap_(std::move(loadBitmap)) {}

// Every pixel position is checked for a floating-point fault before it is
// drawn: a coordinate whose position lies outside the 32-bit range raises the
// invalid operation in roundEven and ends the click there.

void TForm1::Button1Click() {
  nav::fpClear();
  echelle = kEchelleTrack;
  canvas_.setPenColor(nav::clRed);
  canvas_.setPenWidth(5);

  nav::NumberReader f = openText(kPositionFile);
  readReal(f, coord[1], kPositionFile);
  readReal(f, coord[2], kPositionFile);
  readReal(f, coord[3], kPositionFile);
  f.skipLine();

  // Colour by speed, km/h: the map's speed bands.
  double v = coord[3];
  canvas_.setPenColor(nav::speedBandColour(v));

  const nav::TPoint p = trackPixel(coord[1], coord[2]);
  nav::fpCheck();
  canvas_.lineTo(p.x, p.y);
}

nav::TPoint trackPixel(double latitude, double longitude) {
  const double echelle = kEchelleTrack;
  int32_t x = nav::roundEven(longitude / 15 * 2 * 1701000 / 2 * echelle + 720 - 12);
  int32_t y = nav::roundEven(-latitude / 15 * 1701000 * echelle + 641.0457951706911 - 246);
  return {x, y};
}

void TForm1::Button2Click() {
  nav::fpClear();
  canvas_.setBrushColor(nav::clBlue);
  canvas_.rectangle(1, 1, 1440, 960);

  std::optional<nav::Image> map;
  {
    nav::FpFlagsGuard guard;  // the loader may be toolkit code
    map = loadBitmap_(kMapFile);
  }
  if (!map || map->width <= 0 || map->height <= 0) throw nav::ClickError(kMapUnreadable);
  canvas_.stretchDraw(1, 1, 1440, 603, *map);
  map.reset();

  echelle = kEchelleRoute;
  canvas_.setPenColor(nav::clYellow);
  canvas_.setPenWidth(5);
  {
    // 48.0 N, 122.5 W
    int32_t x = nav::roundEven(-13891500 * echelle + 720 - 12);
    int32_t y = nav::roundEven(-5443200 * echelle + 641.0457951706911 - 246);
    nav::fpCheck();
    canvas_.moveTo(x, y);
  }

  // The route: rows 1..7 of ten values; value 1 is the waypoint's offset
  // north and value 2 its offset east of the base point, in metres. A read
  // passes over line ends, and after the tenth value of a row the rest of
  // that line is skipped.
  double trajetasuivre[11][11] = {};  // [value j][row k], 1-based
  nav::NumberReader f = openText(kRouteFile);
  int j = 1;
  int k = 1;
  while (k < 8) {
    readReal(f, trajetasuivre[j][k], kRouteFile);
    j = j + 1;
    if (j == 11) {
      drawLeg(trajetasuivre[1][k], trajetasuivre[2][k]);
      j = 1;
      k = k + 1;
      f.skipLine();
    }
  }

  {
    // 47.33 N, 121.87 W: where the next "View later" starts its segment.
    int32_t x = nav::roundEven(-13820058 * echelle + 720 - 12);
    int32_t y = nav::roundEven(-5367222 * echelle + 641.0457951706911 - 246);
    nav::fpCheck();
    canvas_.moveTo(x, y);
  }
}

// Leg to a route vertex given as metres north and east of the base point
// (47.33 N, 121.89 W). The east offset is divided by the mean of the cosines
// of 47.33 and 43.87 degrees (with pi taken as 3.1416). The horizontal offset
// is the one of the track's positions (+ 720 - 12), so that a waypoint and
// the vehicle standing on it share a pixel.
void TForm1::drawLeg(double north, double east) {
  double a1 = 47.33 * 3.1416 / 180;
  double a2 = 43.87 * 3.1416 / 180;
  int32_t x = nav::roundEven((east / (std::cos(a1) + std::cos(a2)) * 2 - 13822326) * echelle + 720 - 12);
  int32_t y = nav::roundEven((-north - 5367222) * echelle + 641.0457951706911 - 246);
  nav::fpCheck();
  canvas_.lineTo(x, y);
}

}  // namespace navmap
