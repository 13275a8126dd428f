// The two flight-plan commands: loading cheminspatial.txt into the plan table,
// and converting its decimal-comma export Table1.txt into it.

#include <optional>

#include "common/filebytes.h"
#include "common/numreader.h"
#include "navsim/core/form.h"
#include "navsim/core/guidance.h"

namespace navsim {

// "plan de vol en txt": rows 1..8 get the first eight numbers of the first
// eight lines. A missing file, a missing number or a token that is not a
// number reads as 0; nothing is reported.
void TForm1::Button4Click() {
  constexpr int kLinesRead = 8;
  const nav::FileBytes file = readFile("cheminspatial.txt");
  nav::NumberReader reader(file.ok() ? std::string_view(file.bytes) : std::string_view{});
  for (int j = 1; j <= kLinesRead; ++j) {
    for (int k = 1; k <= kPlanColumns; ++k) {
      double v = 0;
      if (reader.read(v) != nav::NumberReader::Result::Number) v = 0;
      voyage[j][k] = v;
    }
    reader.skipLine();
  }
}

// "conversion": copies Table1.txt up to its first Ctrl-Z, every ',' turned
// into '.', into cheminspatial.txt, then closes the trajectory log if a run
// left it open. The plan file is replaced whole or not at all: when Table1.txt
// cannot be read (missing, a folder, a read error) the old plan stays and
// nothing is said; when the new file cannot be written the old plan stays too
// and that is said once. Temporary plan files left by a killed conversion are
// removed on the way.
void TForm1::Button5Click() {
  nav::FileBytes in = readFile("Table1.txt");
  if (in.ok()) {
    std::string& text = in.bytes;
    if (auto eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);
    for (char& c : text)
      if (c == ',') c = '.';
    int error = 0;
    if (!replaceFileAtomically("cheminspatial.txt", text, &error)) writeWarnings.say("cheminspatial.txt", error);
  }
  trajectoire.close();
}

}  // namespace navsim
