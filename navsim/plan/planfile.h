#pragma once
// The flight plan as a document a plan editor works on, without a toolkit:
// its legs with the text each number was written with, what rewriting the
// file byte for byte needs, the plan files it is read from and written to
// (Table1.txt, cheminspatial.txt, QGC WPL 110 waypoints, a GPX route), the
// checks of a plan and of a typed cell, and the edits as plain functions
// (the window's undo stack wraps them).
//
// Table1.txt and cheminspatial.txt: one leg a line, numbers separated by
// blanks or tabs (any character of code 0x20 or below but the line feed).
// The simulator's "plan de vol en txt" takes the first eight numbers of the
// first eight lines; navmap's "init" takes ten numbers a line; "conversion"
// copies Table1.txt up to its first Ctrl-Z with every ',' turned into '.'.
// A line of the document therefore holds 8 to 10 numbers (the eight plan
// columns, then two that both programs read past); anything after the tenth
// is kept as it stands. Table1.txt writes its numbers with decimal commas,
// cheminspatial.txt with points.

#include <array>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "navsim/core/guidance.h"

namespace navsim {

// The ten numbers of a plan line: the eight PlanColumn values (kPlanNorth ..
// kPlanLegEnd, guidance.h), then two that the programs ignore.
inline constexpr int kPlanLineNumbers = 10;
inline constexpr int kPlanIgnoredFirst = 9;   // column 9, kept
inline constexpr int kPlanIgnoredSecond = 10; // column 10, kept

// How a leg line is laid out in its file, so that an unedited line is
// written back byte for byte. An inserted leg takes the document's usual
// separators.
struct PlanLineLayout {
  std::string lead;                          // before the first number (blank lines above it included)
  std::array<std::string, kPlanLineNumbers> after{};  // after number i, up to the next one (or the end text)
  int numbers = kPlanLineNumbers;            // how many numbers the line holds (8..10)
  std::string end;                           // after the last number, through the line feed ("" on a last line without one)
};

struct PlanLeg {
  // value[c - 1] is column c (PlanColumn, then 9 and 10).
  std::array<double, kPlanLineNumbers> value{};
  // The text each number was written with ("" once it has been edited: it is
  // then written in its canonical form, the shortest text that reads back to
  // the same double, with the file's decimal separator).
  std::array<std::string, kPlanLineNumbers> text{};
  PlanLineLayout layout;

  double at(int column) const { return value[column - 1]; }
};

struct PlanDocument {
  std::vector<PlanLeg> legs;  // at most kPlanRows
  // The decimal separator the legs' texts are written with: ',' for a plan
  // read from Table1.txt, '.' otherwise.
  char decimalSeparator = ',';
  // What an inserted leg is laid out with: the separator between numbers
  // ("\t" as the spreadsheet exports) and the line end ("\r\n" or "\n").
  std::string separator = "\t";
  std::string lineEnd = "\r\n";
  // After the last leg: blank lines, a Ctrl-Z and whatever follows it.
  std::string tail;
  // A waypoints file's home row (index 0), kept as it was read; empty when
  // the plan did not come from one (the base point is then written as home).
  std::string waypointsHome;
};

enum class PlanFormat { Table1, Cheminspatial, Waypoints, Gpx };

// What a format cannot hold of a plan, in words (French), for a file written
// in it; null when it holds the whole flight (Table1.txt, cheminspatial.txt
// and waypoints: the columns the program ignores aside).
const char* whatFormatLeavesOut(PlanFormat f);

// The format a file name stands for: "Table1.txt" and "cheminspatial.txt"
// (any case, any folder), ".waypoints", ".gpx". Another ".txt" name is not a
// plan format by name alone: see planFormatOfText. Empty for anything else.
std::optional<PlanFormat> planFormatOf(const std::string& path);
// For another ".txt" file, decided by its bytes: Table1 when a decimal comma
// appears before the first Ctrl-Z, Cheminspatial otherwise.
PlanFormat planFormatOfText(std::string_view bytes);
const char* planFormatName(PlanFormat f);

// A file the editor could not read: the file, the line (1 for the first, 0
// when the whole file is at fault) and why, in French.
struct PlanReadError {
  std::string file;
  int line = 0;
  std::string reason;
  // "FILE, ligne N : REASON" (or "FILE : REASON").
  std::string message() const;
};

// The largest plan file read, bytes: a longer one is refused without being
// read whole.
inline constexpr size_t kPlanFileCap = 1 << 20;

// Reads a plan from the bytes of `fileName` (named in the errors). Gpx is
// write only and is refused.
std::variant<PlanDocument, PlanReadError> readPlan(std::string_view bytes, PlanFormat format,
                                                  const std::string& fileName);
// Reads at most kPlanFileCap + 1 bytes of `path` and then readPlan; a
// longer file, a missing one or a folder are refused with a reason.
std::variant<PlanDocument, PlanReadError> readPlanFile(const std::string& path, PlanFormat format);

// The file's bytes. Table1: decimal commas. Cheminspatial: what "conversion"
// makes of the Table1 bytes when the plan came from Table1.txt, otherwise
// the legs with points. Waypoints: QGC WPL 110. Gpx: a route.
std::string writePlan(const PlanDocument& doc, PlanFormat format);

// What "conversion" writes for the bytes of a Table1.txt: up to the first
// Ctrl-Z, every ',' turned into '.'.
std::string conversionOf(std::string_view table1);

// Saves Table1.txt and cheminspatial.txt (as conversion makes it from that
// Table1.txt) into `folder`, each replaced whole or not at all. Empty when
// both were written, else what failed, in French.
std::optional<std::string> savePlan(const PlanDocument& doc, const std::string& folder);

// `navsim --batch --convert-plan IN OUT`: reads IN (Table1.txt,
// cheminspatial.txt, another .txt by planFormatOfText, .waypoints), checks
// it (its warnings as "warning: ..." lines on `err`) and writes OUT
// (Table1.txt, cheminspatial.txt, .waypoints, .gpx), replaced whole or not at
// all. 0 when written; 1, with "error: FILE, ligne N : REASON" on `err`, when
// IN cannot be read, its plan is refused or OUT cannot be written; 2 when a
// name is no plan format (or GPX is the input).
int convertPlan(const std::string& in, const std::string& out, std::FILE* err);

// ---- Checks ----

// One finding about a plan: a refusal (the plan cannot be kept so) or a
// warning (kept, but it looks wrong). `leg` is the leg's index in
// `PlanDocument::legs` (0 for the first; -1 for the whole plan), `column` a
// PlanColumn (0 for the whole leg). The message is French and names the leg
// by its number (étape 1 is the first).
struct PlanCheck {
  int leg = -1;
  int column = 0;
  bool refused = false;
  std::string message;
};

// Refusals: more than 20 legs, a value that is not finite. Warnings: a
// leg-end code outside 1–6 or not whole, a capture distance of 0 or less on
// a leg that ends on a distance (codes 1, 2, 3, 5), a leg that aims below
// the ground (altitude below 0); legs never flown: after the 8th (the
// simulator loads only the first eight lines), after a hold leg, or from an
// all-zero leg on (where the simulator's plan ends); a leg never flown gets
// only that warning.
// Its numbers are written with the decimal separator `sep` (the editor's
// the window's, the command line's a comma).
std::vector<PlanCheck> checkPlan(const PlanDocument& doc, char sep = ',');

// The legs the simulator flies of the plan, as the main window counts them
// when it loads it: of the first 8 rows, up to the first hold leg (counted)
// or the last one before a row of zeros.
int flownLegCount(const PlanDocument& doc);

// Why typed text cannot go into a cell of `column` (1..10), in French, or
// empty when it is a number (with `decimalSeparator`, the locale's).
std::optional<std::string> refuseCell(int column, std::string_view text, char decimalSeparator);

// ---- Edits ----
// Each one changes the document and returns empty, or returns why it is
// refused (French) and leaves the document as it was. Legs are indices in
// `legs`, columns 1..10.

// A value equal to the one there changes nothing (its text stays); another
// clears the text, and a column past the numbers the line holds makes the
// line hold it.
std::optional<std::string> setValue(PlanDocument& doc, int leg, int column, double value);
// Typed text with the locale's separator: refused as refuseCell says.
std::optional<std::string> setCellText(PlanDocument& doc, int leg, int column, std::string_view text,
                                       char decimalSeparator);
// A leg for insertion at `at` (0..size): between its neighbours (the
// midpoint of their waypoints, the values of the leg before), or a copy of
// the last leg at the end, or a first leg at the base point.
PlanLeg legToInsert(const PlanDocument& doc, int at);
// Inserts `leg` at `at` (0..size); a 21st leg is refused.
std::optional<std::string> insertLeg(PlanDocument& doc, int at, const PlanLeg& leg);
std::optional<std::string> removeLeg(PlanDocument& doc, int leg);
// Moves leg `from` to index `to` (both 0..size-1); the others keep their order.
std::optional<std::string> moveLeg(PlanDocument& doc, int from, int to);
// Drags a waypoint: its north and east, m.
std::optional<std::string> moveWaypoint(PlanDocument& doc, int leg, double north, double east);
std::optional<std::string> setAltitude(PlanDocument& doc, int leg, double altitude);

}  // namespace navsim
