#pragma once
// The cursor zones: small squares painted on the panel that act as buttons
// while the cursor rests strictly inside them (a cursor on an edge is in no
// zone). Every zone of every run is here, with what it does, so a zone is
// found in one place and the window can name it.

#include <cstdint>

#include "common/canvas.h"

namespace navsim {

struct Zone {
  int32_t x1, y1, x2, y2;  // painted rectangle, window client pixels
  const char* what;        // what resting the cursor there does
};

// Strictly inside: the edges belong to no zone.
constexpr bool inside(nav::TPoint pt, const Zone& z) {
  return z.x1 < pt.x && pt.x < z.x2 && z.y1 < pt.y && pt.y < z.y2;
}

// The start run's zones (the old-regulation run has the stop, airbrake and
// next-leg ones).
inline constexpr Zone kStopZone{250, 100, 290, 120, "arrêt de la course"};
inline constexpr Zone kAirbrakeZone{500, 100, 530, 130, "aérofrein (reste sorti jusqu'à la fin de la course)"};
inline constexpr Zone kNextLegZone{400, 100, 430, 130, "étape suivante du plan de vol"};
inline constexpr Zone kReferenceZone{600, 100, 630, 130, "point de référence : distance, cap et temps depuis ce point"};

// The manual-copy run's control squares. Each acts in every cycle while the
// cursor stays inside it.
inline constexpr Zone kVerticalUp{300, 530, 350, 580, "moteurs verticaux +75 N"};
inline constexpr Zone kForwardUp{860, 560, 910, 610, "moteurs avant +300 N"};
inline constexpr Zone kReverseUp{1200, 560, 1250, 610, "moteurs arrière +300 N"};
inline constexpr Zone kVerticalDown{400, 530, 450, 580, "moteurs verticaux -75 N"};
inline constexpr Zone kForwardDown{860, 650, 910, 700, "moteurs avant -300 N"};
inline constexpr Zone kReverseDown{1200, 650, 1250, 700, "moteurs arrière -300 N"};
inline constexpr Zone kVerticalFineDown{350, 530, 400, 580, "moteurs verticaux -15 N"};
inline constexpr Zone kLeftForwardFineUp{760, 810, 790, 840, "moteur avant gauche +6 N"};
inline constexpr Zone kRightForwardFineUp{810, 810, 840, 840, "moteur avant droit +6 N"};
inline constexpr Zone kForwardEqual{790, 810, 810, 840, "moteur avant gauche égal au droit"};

inline constexpr const Zone* kStartRunZones[] = {&kStopZone, &kAirbrakeZone, &kNextLegZone, &kReferenceZone};
inline constexpr const Zone* kManualSquares[] = {
    &kStopZone,        &kVerticalUp,       &kForwardUp,         &kReverseUp,
    &kVerticalDown,    &kForwardDown,      &kReverseDown,       &kVerticalFineDown,
    &kLeftForwardFineUp, &kRightForwardFineUp, &kForwardEqual};

}  // namespace navsim
