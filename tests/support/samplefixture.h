#pragma once
// What a user has done before pressing "start", in a fresh working folder:
// the sample plan converted and loaded, the sample's initial conditions
// typed; the host keeps no console. `press` flies button n (1..3) for
// `cycles` cycles.

#include <filesystem>
#include <string>

#include "common/fpfault.h"
#include "fakehost.h"
#include "navsim/core/form.h"

namespace navsim::testing {

struct SampleLoaded {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  SampleLoaded() {
    std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", "Table1.txt");
    host.keepConsole = false;
    f.host = &host;
    f.edit = {"0", "0", "0", "0", "0", "0", "3000", "500"};
    f.Button5Click();
    f.Button4Click();
  }
  void press(int n, long cycles) {
    host.closeAfter = host.cycles + cycles;
    nav::fpClear();
    if (n == 1) f.Button1Click();
    if (n == 2) f.Button2Click();
    if (n == 3) f.Button3Click();
  }
};

}  // namespace navsim::testing
