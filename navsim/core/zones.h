#pragma once
// The cursor zones of the instrument panel: where each mark or control square
// lies, in canvas pixels, which runs read the cursor against it, and what it
// does, in the words the window shows in its tooltips and the README picture.
// A zone acts while the cursor is strictly inside its rectangle (a cursor on
// an edge is in none).

#include <cstdint>

#include "common/canvas.h"
#include "navsim/core/runkind.h"

namespace navsim {

// The runs, as bits of Zone::runs.
inline constexpr unsigned kStartRun = runBit(RunKind::Start);
inline constexpr unsigned kOldRun = runBit(RunKind::Old);
inline constexpr unsigned kManualRun = runBit(RunKind::Manual);

struct Zone {
  const char* id;  // short name, for the README picture and tests
  int32_t x1, y1, x2, y2;
  unsigned runs;  // the runs it acts in; 0: painted, acts in none
  const char* tip;

  constexpr bool contains(nav::TPoint p) const { return inside(p, *this); }
  // Strictly inside: the edges belong to no zone.
  static constexpr bool inside(nav::TPoint p, const Zone& z) {
    return z.x1 < p.x && p.x < z.x2 && z.y1 < p.y && p.y < z.y2;
  }
};

constexpr bool inside(nav::TPoint p, const Zone& z) { return Zone::inside(p, z); }

inline constexpr Zone kZones[] = {
    {"arret", 250, 100, 290, 120, kStartRun | kOldRun | kManualRun,
     "Zone d'arrêt (carré vert) : le pointeur posé dessus arrête le vol en cours."},
    {"etape", 400, 100, 430, 130, kStartRun | kOldRun,
     "Étape suivante (carré rouge) : le pointeur posé dessus fait passer le plan de vol à l'étape "
     "suivante (au plus une fois toutes les 5 s ; vols « start » et « vieille regulation »)."},
    {"aerofrein", 500, 100, 530, 130, kStartRun | kOldRun,
     "Aérofrein (repère jaune, caché sous le bouton « copie manuelle ») : le pointeur posé dessus "
     "sort l'aérofrein jusqu'à la fin du vol (vols « start » et « vieille regulation »)."},
    {"reference", 600, 100, 630, 130, kStartRun,
     "Point de référence (carré bleu) : le pointeur posé dessus prend la position et l'heure "
     "depuis lesquelles sont affichés distance, cap et temps à droite (au plus une fois toutes "
     "les 5 s ; vol « start »)."},
    {"vert+75", 300, 530, 350, 580, kManualRun,
     "Copie manuelle : moteurs verticaux (barres 1 à 4) +75 N à chaque cycle de 0,2 s tant que "
     "le pointeur y reste."},
    {"vert-15", 350, 530, 400, 580, kManualRun,
     "Copie manuelle : moteurs verticaux (barres 1 à 4) -15 N à chaque cycle (pas fin)."},
    {"vert-75", 400, 530, 450, 580, kManualRun,
     "Copie manuelle : moteurs verticaux (barres 1 à 4) -75 N à chaque cycle."},
    {"avant+300", 860, 560, 910, 610, kManualRun,
     "Copie manuelle : paire avant (barres 5 et 6) +300 N à chaque cycle."},
    {"avant-300", 860, 650, 910, 700, kManualRun,
     "Copie manuelle : paire avant (barres 5 et 6) -300 N à chaque cycle."},
    {"arriere+300", 1200, 560, 1250, 610, kManualRun,
     "Copie manuelle : paire arrière (barres 7 et 8) +300 N à chaque cycle."},
    {"arriere-300", 1200, 650, 1250, 700, kManualRun,
     "Copie manuelle : paire arrière (barres 7 et 8) -300 N à chaque cycle."},
    {"avantg+6", 760, 810, 790, 840, kManualRun,
     "Copie manuelle : moteur avant gauche (barre 5) +6 N à chaque cycle (pas fin) ; les deux "
     "moteurs avant restent à moins de 300 N l'un de l'autre."},
    {"avantg=d", 790, 810, 810, 840, kManualRun,
     "Copie manuelle : le moteur avant gauche (barre 5) prend la commande du moteur avant droit "
     "(barre 6)."},
    {"avantd+6", 810, 810, 840, 840, kManualRun,
     "Copie manuelle : moteur avant droit (barre 6) +6 N à chaque cycle (pas fin) ; les deux "
     "moteurs avant restent à moins de 300 N l'un de l'autre."},
};

// The zones by name, as the runs test them.
inline constexpr const Zone& kStopZone = kZones[0];
inline constexpr const Zone& kNextLegZone = kZones[1];
inline constexpr const Zone& kAirbrakeZone = kZones[2];
inline constexpr const Zone& kReferenceZone = kZones[3];
inline constexpr const Zone& kVerticalUp = kZones[4];
inline constexpr const Zone& kVerticalFineDown = kZones[5];
inline constexpr const Zone& kVerticalDown = kZones[6];
inline constexpr const Zone& kForwardUp = kZones[7];
inline constexpr const Zone& kForwardDown = kZones[8];
inline constexpr const Zone& kReverseUp = kZones[9];
inline constexpr const Zone& kReverseDown = kZones[10];
inline constexpr const Zone& kLeftForwardFineUp = kZones[11];
inline constexpr const Zone& kForwardEqual = kZones[12];
inline constexpr const Zone& kRightForwardFineUp = kZones[13];

// The squares under the other bars: painted by the manual copy, without effect.
inline constexpr Zone kInertSquares[] = {
    {"", 80, 810, 110, 840, 0, nullptr},    {"", 130, 810, 160, 840, 0, nullptr},
    {"", 250, 810, 280, 840, 0, nullptr},   {"", 300, 810, 330, 840, 0, nullptr},
    {"", 420, 810, 450, 840, 0, nullptr},   {"", 470, 810, 500, 840, 0, nullptr},
    {"", 590, 810, 620, 840, 0, nullptr},   {"", 640, 810, 670, 840, 0, nullptr},
    {"", 930, 810, 960, 840, 0, nullptr},   {"", 980, 810, 1010, 840, 0, nullptr},
    {"", 1100, 810, 1130, 840, 0, nullptr}, {"", 1150, 810, 1180, 840, 0, nullptr},
    {"", 1270, 810, 1300, 840, 0, nullptr}, {"", 1320, 810, 1350, 840, 0, nullptr},
};
inline constexpr const char* kInertSquareTip = "Copie manuelle : carré sans effet.";

// The part of the canvas every run's marks lie in (engine bars up to x 1360,
// control squares down to y 840), with a small margin.
inline constexpr int32_t kPanelWidth = 1370;
inline constexpr int32_t kPanelHeight = 850;

// The zone (active or inert) that contains `p`, or nullptr.
inline const Zone* zoneAt(nav::TPoint p) {
  for (const Zone& z : kZones)
    if (z.contains(p)) return &z;
  for (const Zone& z : kInertSquares)
    if (z.contains(p)) return &z;
  return nullptr;
}

// ---- The zone stages (zones.cpp) ----
// Each paints its mark from the table above and acts on the cursor the run
// read (Run::pt).
class TForm1;
struct Run;
void stopZone(TForm1& f, Run& r);       // ends the run (tmax 0)
void airbrakeZone(TForm1& f, Run& r);   // airbrake out for the rest of the run
void nextLegZone(TForm1& f, Run& r);    // next leg, at most once in 5 s
void referenceZone(TForm1& f, Run& r);  // reference point, at most once in 5 s
void controlSquares(TForm1& f, Run& r);  // the manual copy's hand controls

}  // namespace navsim
