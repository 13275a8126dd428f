// The two flight-plan commands: loading cheminspatial.txt into the plan table,
// and converting its decimal-comma export Table1.txt into it.

#include <cerrno>
#include <optional>
#include <string>

#include "common/filebytes.h"
#include "common/numreader.h"
#include "navsim/core/form.h"
#include "navsim/core/guidance.h"

namespace navsim {

namespace {

// What the plan commands take of a file: the plan has 20 legs of 10
// numbers, a few kilobytes of text at most, so a longer file is read up to
// here (its last whole line), and the command note says so. Whatever a plan
// file holds, a command costs at most this much time and memory.
constexpr size_t kPlanReadLimit = 64 * 1024;
constexpr const char* kPlanLimitText = "64 Kio";

// Reads a plan file for a command, one byte past the limit so as to know
// whether there was more. True when the file was longer than the limit: its
// text then ends with the last line end within the limit.
bool readPlanFile(TForm1& f, const std::string& name, nav::FileBytes& file) {
  file = f.readFile(name, kPlanReadLimit + 1);
  if (!file.ok() || file.bytes.size() <= kPlanReadLimit) return false;
  file.bytes.resize(kPlanReadLimit);
  const size_t end = file.bytes.rfind('\n');
  file.bytes.resize(end == std::string::npos ? 0 : end + 1);
  return true;
}

}  // namespace

// "plan de vol en txt": rows 1..8 get the first eight numbers of the first
// eight lines. A missing file, a missing number or a token that is not a
// number reads as 0. The command note says how many legs the plan has, or
// why it is empty, and when the file was longer than what is read of it.
void TForm1::Button4Click() {
  constexpr int kLinesRead = 8;
  nav::FileBytes file;
  const bool cut = readPlanFile(*this, "cheminspatial.txt", file);
  const int error = file.error;
  nav::NumberReader reader(file.ok() ? std::string_view(file.bytes) : std::string_view{});
  for (int j = 1; j <= kLinesRead; ++j) {
    for (int k = 1; k <= kPlanColumns; ++k) {
      double v = 0;
      if (reader.read(v) != nav::NumberReader::Result::Number) v = 0;
      voyage[j][k] = v;
    }
    reader.skipLine();
  }
  const int legs = planLegCount(*this);
  if (!file.ok())
    commandNote = error == ENOENT ? "cheminspatial.txt introuvable : plan vide" : "cheminspatial.txt illisible : plan vide";
  else if (legs == 0)
    commandNote = "cheminspatial.txt : aucune étape lisible : plan vide";
  else
    commandNote = "plan chargé : " + std::to_string(legs) + (legs == 1 ? " étape" : " étapes") + " (cheminspatial.txt)";
  if (cut) commandNote += std::string(" ; fichier trop long : seuls ses ") + kPlanLimitText + " premiers sont lus";
}

// "conversion": copies Table1.txt up to its first Ctrl-Z, every ',' turned
// into '.', into cheminspatial.txt, then closes the trajectory log if a run
// left it open. The plan file is replaced whole or not at all: when Table1.txt
// cannot be read (missing, a folder, a read error) the old plan file stays and
// the command note says so; when the new file cannot be written the old plan
// file stays too and that is said once. Temporary plan files left by a killed
// conversion are removed on the way. A Table1.txt longer than a plan can be
// is converted up to the read limit (its last whole line), and the note says so.
void TForm1::Button5Click() {
  nav::FileBytes in;
  const bool cut = readPlanFile(*this, "Table1.txt", in);
  if (in.ok()) {
    std::string& text = in.bytes;
    if (auto eof = text.find('\x1A'); eof != std::string::npos) text.resize(eof);
    for (char& c : text)
      if (c == ',') c = '.';
    int error = 0;
    if (replaceFileAtomically("cheminspatial.txt", text, &error)) {
      commandNote = "cheminspatial.txt écrit depuis Table1.txt : « plan de vol en txt » le charge";
      if (cut) commandNote += std::string(" ; Table1.txt trop long : seuls ses ") + kPlanLimitText + " premiers sont convertis";
    } else {
      commandNote = "Table1.txt lu, mais cheminspatial.txt inchangé";
      writeWarnings.say("cheminspatial.txt", error);
    }
  } else {
    commandNote = in.error == ENOENT ? "Table1.txt introuvable : cheminspatial.txt inchangé"
                                     : "Table1.txt illisible : cheminspatial.txt inchangé";
  }
  trajectoire.close();
}

}  // namespace navsim
