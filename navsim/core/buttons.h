#pragma once
// The five buttons of the simulator, in one table that the window and batch
// mode both use: the name `--press` takes, the caption, the handler, and
// whether the button starts a flight run (the window disables its controls
// while one lasts).

#include <array>
#include <string_view>

#include "navsim/core/form.h"

namespace navsim {

struct Button {
  const char* name;     // batch mode: --press NAME
  const char* caption;  // the window's caption
  void (TForm1::*handler)();
  bool isRun;
};

// kButtons[n - 1] is ButtonN.
inline constexpr std::array<Button, 5> kButtons = {{
    {"start", "start", &TForm1::Button1Click, true},
    {"old", "vieille regulation : definitely out of use", &TForm1::Button2Click, true},
    {"manual", "copie manuelle", &TForm1::Button3Click, true},
    {"plan", "plan de vol en txt", &TForm1::Button4Click, false},
    {"conversion", "conversion", &TForm1::Button5Click, false},
}};

// The button pressed by `--press name`; null for an unknown name.
inline const Button* findButton(std::string_view name) {
  for (const Button& b : kButtons)
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace navsim
