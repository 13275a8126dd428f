// The two flight-plan commands: loading cheminspatial.txt into the plan table,
// and converting its decimal-comma export Table1.txt into it.

#include <fstream>
#include <iterator>
#include <optional>

#include "common/numreader.h"
#include "navsim/core/form.h"

namespace navsim {

// "plan de vol en txt": rows 1..8 get the first eight numbers of the first
// eight lines. A missing file, a missing number or a token that is not a
// number reads as 0; nothing is reported.
void TForm1::Button4Click() {
  std::optional<nav::NumberReader> file = nav::NumberReader::open("cheminspatial.txt");
  nav::NumberReader reader = file ? std::move(*file) : nav::NumberReader(std::string_view{});
  for (int j = 1; j <= 8; ++j) {
    for (int k = 1; k <= 8; ++k) {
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
// cannot be read or the new file cannot be written, the old plan stays.
void TForm1::Button5Click() {
  std::ifstream in("Table1.txt", std::ios::binary);
  if (in) {
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.bad()) {
      if (auto eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);
      for (char& c : text)
        if (c == ',') c = '.';
      replaceFileAtomically("cheminspatial.txt", text);
    }
  }
  trajectoire.close();
}

}  // namespace navsim
