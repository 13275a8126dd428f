#pragma once
// The sample flight: the sample plan (sample/Table1.txt) flown from the
// ground at the base point, at rest, with 3000 kg of oxidiser and the fuel
// each test gives (60 kg as in the README and the sample campaign; 500 kg
// keeps the vertical engines fed for longer).

#include <array>
#include <filesystem>
#include <string>

#include "common/fpfault.h"
#include "fakehost.h"
#include "navsim/core/batch.h"
#include "navsim/core/form.h"
#include "scratchdir.h"

namespace navsim::testing {

// The texts of Edit1 .. Edit8 for the sample flight with `fuel` kg of fuel.
inline std::array<std::string, 8> sampleConditions(const std::string& fuel) {
  return {"0", "0", "0", "0", "0", "0", "3000", fuel};
}

// Batch mode typing them.
inline void typeSampleConditions(BatchOptions& o, const std::string& fuel) {
  const std::array<std::string, 8> c = sampleConditions(fuel);
  for (size_t k = 0; k < c.size(); ++k) o.edits[k] = c[k];
}

// Copies the sample plan into `folder`, over any Table1.txt there.
inline void copySamplePlan(const std::filesystem::path& folder = ".") {
  std::filesystem::copy_file(std::string(NAV_SOURCE_DIR) + "/sample/Table1.txt", folder / "Table1.txt",
                             std::filesystem::copy_options::overwrite_existing);
}

// What a user does before pressing "start", in the current folder: the
// sample plan copied, the conditions typed, "conversion" and "plan de vol en
// txt" pressed.
inline void loadSample(TForm1& f, const std::string& fuel) {
  copySamplePlan();
  f.edit = sampleConditions(fuel);
  f.Button5Click();
  f.Button4Click();
}

// That, in a scratch folder of its own, on a host that keeps no console.
// `press` flies button n (1..3) for `cycles` cycles.
struct SampleLoaded {
  ScratchDir dir;
  FakeHost host;
  TForm1 f;
  explicit SampleLoaded(const std::string& fuel) {
    host.keepConsole = false;
    f.host = &host;
    loadSample(f, fuel);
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
