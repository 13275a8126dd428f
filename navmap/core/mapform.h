#pragma once
// TForm1: the map viewer's window as a model, free of any toolkit.
//
// It draws on a canvas that keeps its pen, brush and pen position from one
// click to the next (the track is drawn from the pen position), and it reads
// the bitmap through a loader the caller supplies (the platform's image
// reader in the program, a stub in tests).
//
// A handler that fails throws nav::ClickError; the caller shows the message
// (error box or batch output) and what was drawn before the failing step
// stays on the canvas.

#include <functional>
#include <optional>
#include <string>

#include "common/canvas.h"
#include "common/fpfault.h"

namespace navmap {

// Loads a Windows bitmap file; empty when it cannot be opened or read.
using BitmapLoader = std::function<std::optional<nav::Image>(const std::string&)>;

// File names, all in the working folder.
inline constexpr const char* kPositionFile = "carte.txt";
inline constexpr const char* kRouteFile = "cheminspatial.txt";
inline constexpr const char* kMapFile = "monde4.bmp";

// Error texts of the file failures; the messages name the file, e.g.
// "Fichier introuvable : carte.txt".
inline constexpr const char* kFileNotFound = "Fichier introuvable";        // no such file
inline constexpr const char* kAccessDenied = "Accès refusé";               // a folder, or no right to read
inline constexpr const char* kReadError = "Erreur de lecture";             // not a plain file, or a read error
inline constexpr const char* kNotANumber = "Entrée numérique non valide";  // a token that is not a number
// Missing, unreadable, not a bitmap, or not decoded completely.
inline constexpr const char* kMapUnreadable = "Impossible d'ouvrir le fichier monde4.bmp";

// "<text> : <file name>".
std::string fileError(const char* text, const char* fileName);

// The error of a file that is not there ("Fichier introuvable : ..."), so
// that a caller can tell it from the other file errors: "suivi auto" waits
// for a position file navsim has not written yet.
class FileNotFound : public nav::ClickError {
 public:
  using nav::ClickError::ClickError;
};

// Canvas size the drawing spans: the window shows its top-left part.
inline constexpr int kCanvasWidth = 1440;
inline constexpr int kCanvasHeight = 960;

// Drawing scales, pixels per map unit (one degree = 113400 map units).
inline constexpr double kEchelleTrack = 2.9444791016843418e-05;  // "View later"
inline constexpr double kEchelleRoute = 2.9445525777311974e-05;  // "init"

// Pixel of a track position (degrees north, degrees east) at the scale of
// "View later". A position whose pixel lies outside the 32-bit range raises
// the invalid-operation flag (see nav::roundEven).
nav::TPoint trackPixel(double latitude, double longitude);

class TForm1 {
 public:
  TForm1(nav::Canvas& canvas, BitmapLoader loadBitmap);

  // The record last read from the position file: [1] latitude, degrees north;
  // [2] longitude, degrees east; [3] total speed, km/h. Index 0 unused.
  double coord[4] = {};
  // Drawing scale of the handler that drew last, pixels per map unit.
  double echelle = 0;

  // "View later": one segment of the track, from the pen position to the
  // position read from carte.txt, coloured by the speed.
  void Button1Click();
  // "init": blue background, the world map, the route from cheminspatial.txt;
  // leaves the pen at the track's starting point.
  void Button2Click();

  nav::Canvas& canvas() { return canvas_; }

 private:
  void drawLeg(double north, double east);

  nav::Canvas& canvas_;
  BitmapLoader loadBitmap_;
};

}  // namespace navmap
