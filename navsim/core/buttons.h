#pragma once
// The five buttons of the simulator, in one table that the window and batch
// mode both use: the name `--press` takes (for a run, also its name in the
// flight data), the caption, the handler, the run it starts (the window
// disables its controls while one lasts), the run's name on the status line,
// and the tooltip.

#include <array>
#include <optional>
#include <string_view>

#include "navsim/core/form.h"
#include "navsim/core/runkind.h"

namespace navsim {

struct Button {
  const char* name;     // batch mode: --press NAME; a run's kind in the flight data
  const char* caption;  // the window's caption
  void (TForm1::*handler)();
  std::optional<RunKind> run;  // the run it starts, if any
  const char* status;          // the run's name on the status line
  const char* tip;             // the window's tooltip
  constexpr bool isRun() const { return run.has_value(); }
};

// kButtons[n - 1] is ButtonN.
inline constexpr std::array<Button, 5> kButtons = {{
    {"start", "start", &TForm1::Button1Click, RunKind::Start, "start",
     "Nouveau vol : part des conditions initiales des cases (altitude, nord, est, vitesse, cap, "
     "vitesse verticale, comburant, carburant) et suit le plan de vol chargé, jusqu'à 10800 s."},
    {"old", "vieille regulation : definitely out of use", &TForm1::Button2Click, RunKind::Old,
     "vieille regulation", "Continue le vol précédent sous l'ancienne régulation."},
    {"manual", "copie manuelle", &TForm1::Button3Click, RunKind::Manual, "copie manuelle",
     "Continue le vol précédent en commande manuelle, par les carrés de commande du panneau. "
     "Pendant un vol « start » ou « vieille regulation », le pointeur posé sur ce bouton, sur le "
     "repère jaune qu'il cache (à droite de son milieu), sort l'aérofrein jusqu'à la fin du vol."},
    {"plan", "plan de vol en txt", &TForm1::Button4Click, std::nullopt, nullptr,
     "Charge le plan de vol cheminspatial.txt."},
    {"conversion", "conversion", &TForm1::Button5Click, std::nullopt, nullptr,
     "Écrit cheminspatial.txt depuis Table1.txt (virgules décimales changées en points)."},
}};

// The button that starts run `kind`.
constexpr const Button& buttonOf(RunKind kind) {
  for (const Button& b : kButtons)
    if (b.run == kind) return b;
  return kButtons[0];  // every run has its button
}

// The button pressed by `--press name`; null for an unknown name.
inline const Button* findButton(std::string_view name) {
  for (const Button& b : kButtons)
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace navsim
