/*
 * Makes the text of readouts only when a memo is read, using the separator stored in each readout.
 * Builds the main form with named memos and edit boxes, and routes the text files' write warnings
 * to writeWarnings. Plan files are read through the FileSource or directly from disk. readEdit
 * marks the box while its text is converted.
 */
#include "navsim/core/form.h"

#include "common/localereal.h"
#include "common/textforms.h"

namespace navsim {

std::string Readout::text() const {
  std::string s = prefix;
  // The second real and its separator text appear only when mid is set.
  s += nav::realToText(v1, sep);
  if (mid) {
    s += mid;
    s += nav::realToText(v2, sep);
  }
  s += suffix;
  return s;
}

std::vector<std::string> Memo::lines() const {
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const Line& l : lines_) out.push_back(l.str());
  return out;
}

std::string Memo::text() const {
  std::string s;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i) s += '\n';
    s += lines_[i].str();
  }
  return s;
}

TForm1::TForm1()
    : memo{Memo("Memo1"),  Memo("Memo2"),  Memo("Memo3"),  Memo("Memo4"),  Memo("Memo5"),
           Memo("Memo6"),  Memo("Memo7"),  Memo("Memo8"),  Memo("Memo9"),  Memo("Memo10"),
           Memo("Memo11"), Memo("Memo12"), Memo("Memo13"), Memo("Memo14"), Memo("Memo15"),
           Memo("Memo16"), Memo("Memo17")} {
  // Each edit box starts with its own name, Edit1 to Edit8.
  for (int i = 0; i < 8; ++i) edit[i] = "Edit" + std::to_string(i + 1);
  for (TextFile& m : mot) m.reportTo(&writeWarnings);
  trajectoire.reportTo(&writeWarnings);
  carte.reportTo(&writeWarnings);
}

nav::FileBytes TForm1::readFile(const std::string& name, size_t limit) {
  // Without a FileSource, files are read directly from disk.
  return files ? files->read(name, limit) : nav::readWholeFile(name, limit);
}

double TForm1::readEdit(int n) {
  // Set before the conversion and cleared only after it succeeds, so a throwing conversion leaves
  // n named.
  editInError = n;
  const double v = nav::strToFloat(edit[n - 1], decimalSeparator);
  editInError = 0;
  return v;
}

}  // namespace navsim
