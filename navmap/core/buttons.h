#pragma once
// The two buttons of the map viewer, in one table that the window and batch
// mode both use: the name `--press` takes, the caption, the handler.

#include <array>
#include <string_view>

#include "navmap/core/mapform.h"

namespace navmap {

struct Button {
  const char* name;     // batch mode: --press NAME
  const char* caption;  // the window's caption
  void (TForm1::*handler)();
};

inline constexpr std::array<Button, 2> kButtons = {{
    {"init", "init", &TForm1::Button2Click},
    {"view", "View later", &TForm1::Button1Click},
}};
inline constexpr const Button& kInitButton = kButtons[0];  // Button2
inline constexpr const Button& kViewButton = kButtons[1];  // Button1

// The button pressed by `--press name`; null for an unknown name.
inline const Button* findButton(std::string_view name) {
  for (const Button& b : kButtons)
    if (name == b.name) return &b;
  return nullptr;
}

}  // namespace navmap
