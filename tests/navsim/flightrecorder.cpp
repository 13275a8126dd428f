/*
 * Records a regression flight through the form's buttons. Flight wires the form to a fake host
 * whose end-of-cycle callback, cycleEnd, folds each cycle's new console lines and memo texts into
 * a running hash. At the cycles given to takeAt, it also copies memos, engine files, the map file,
 * the latest log record and the hashes into a list. expectTable either prints that list as C++
 * rows, when NAVSIM_PRINT_FLIGHTS is set, or compares it row by row with the stored table. takeAt
 * must be called before fly for any snapshot to be taken.
 */
#include "flightrecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace navsim::testing {

namespace {

// Any non-empty value other than "0" turns printing on.
bool printing() {
  const char* v = std::getenv("NAVSIM_PRINT_FLIGHTS");
  return v && *v && std::string(v) != "0";
}

// A C++ string literal of `s`; bytes above 0x7F stay as they are (UTF-8).
std::string literal(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        // Other control bytes become three-digit octal escapes, for example byte 1 becomes "\001",
        // so a digit that follows cannot join the escape.
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

std::string hex(uint64_t v) {
  char buf[32];
  // Always sixteen hex digits with the ull suffix, so the row pastes back as an unsigned long long
  // literal.
  std::snprintf(buf, sizeof buf, "0x%016llxull", static_cast<unsigned long long>(v));
  return buf;
}

// The last two lines of the trajectory log: its latest record.
std::string lastRecord(const std::string& log) {
  size_t start = log.size();
  for (int n = 0; n < 2 && start > 0; ++n) {
    // Searching from start - 2 skips the newline that ends the current line. For "a\r\nb\r\nc\r\n"
    // the passes give starts 6 then 3, so the result is "b\r\nc\r\n". A log with fewer than two
    // lines is returned whole.
    const size_t nl = start >= 2 ? log.rfind('\n', start - 2) : std::string::npos;
    start = nl == std::string::npos ? 0 : nl + 1;
  }
  return log.substr(start);
}

}  // namespace

Flight::Flight() {
  form_.host = &host_;
  form_.decimalSeparator = ',';
  host_.onCycleEnd = [this] { cycleEnd(); };
  host_.cursorAt = [this](double t) { return cursor_.at(t); };
}

void Flight::loadPlan(const std::string& table1) {
  writeFile("Table1.txt", table1);
  form_.Button5Click();
  form_.Button4Click();
}

void Flight::fly(void (TForm1::*button)(), long cycles, const std::string& cursor) {
  std::string error;
  ASSERT_TRUE(cursor_.parse(cursor, error)) << error;
  // closeAfter is compared with the host's total cycle count, so the limit is offset to count only
  // this press's cycles.
  host_.closeAfter = host_.cycles + cycles;
  (form_.*button)();
}

void Flight::cycleEnd() {
  std::string console;
  // Only the lines added since the previous cycle. Hash::text prefixes each line's length, so line
  // boundaries change the trail.
  for (size_t i = consoleSeen_; i < host_.console.size(); ++i) {
    if (i > consoleSeen_) console += '\n';
    console += host_.console[i];
    trail_.text(host_.console[i]);
  }
  consoleSeen_ = host_.console.size();
  for (const Memo& m : form_.memo) trail_.text(m.text());
  // The trail grows every cycle, even without a snapshot, so a change in a skipped cycle still
  // shows at the next snapshot.
  trail_.number(host_.cycles);

  if (std::find(takeAt_.begin(), takeAt_.end(), host_.cycles) == takeAt_.end()) return;
  Taken t;
  t.cycle = host_.cycles;
  t.console = console;
  t.trail = trail_.value;
  for (const Memo& m : form_.memo) t.memo.push_back(m.text());
  for (int i = 1; i <= 8; ++i) t.mot.push_back(readFile("mot" + std::to_string(i) + ".txt"));
  t.carte = readFile("carte.txt");
  const std::string log = readFile("trajectoire.txt");
  t.log = lastRecord(log);
  Hash h;
  h.text(log);
  t.logHash = h.value;
  t.drawing = canvas_.hash.value;
  taken_.push_back(std::move(t));
}

void Flight::expectTable(const char* name, const std::vector<Snapshot>& table) {
  if (printing()) {
    std::ostringstream o;
    o << "// ---- " << name << " ----\n";
    for (const Taken& t : taken_) {
      o << "    {" << t.cycle << ",\n     " << literal(t.console) << ",\n     " << hex(t.trail) << ",\n     {";
      for (size_t i = 0; i < t.memo.size(); ++i) o << (i ? ",\n      " : "") << literal(t.memo[i]);
      o << "},\n     {";
      for (size_t i = 0; i < t.mot.size(); ++i) o << (i ? (i % 4 ? ", " : ",\n      ") : "") << literal(t.mot[i]);
      o << "},\n     " << literal(t.carte) << ",\n     " << literal(t.log) << ",\n     " << hex(t.logHash)
        << ",\n     " << hex(t.drawing) << "},\n";
    }
    std::fputs(o.str().c_str(), stdout);
    std::fflush(stdout);
    // Marks the test skipped, so no comparison runs while printing.
    GTEST_SKIP() << "printed the table of " << name;
  }

  // A count mismatch stops here because the rows would no longer pair up.
  ASSERT_EQ(taken_.size(), table.size()) << "snapshots taken (a run ended early or late)";
  for (size_t k = 0; k < table.size(); ++k) {
    const Snapshot& s = table[k];
    const Taken& t = taken_[k];
    SCOPED_TRACE(::testing::Message() << name << ", cycle " << s.cycle);
    EXPECT_EQ(t.cycle, s.cycle);
    EXPECT_EQ(t.console, s.console);
    for (int i = 0; i < 17; ++i) EXPECT_EQ(t.memo[i], s.memo[i]) << "Memo" << i + 1;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(t.mot[i], s.mot[i]) << "mot" << i + 1 << ".txt";
    EXPECT_EQ(t.carte, s.carte) << "carte.txt";
    EXPECT_EQ(t.log, s.log) << "trajectoire.txt, latest record";
    EXPECT_EQ(t.logHash, s.logHash) << "trajectoire.txt, whole";
    EXPECT_EQ(t.drawing, s.drawing) << "drawing calls up to here";
    EXPECT_EQ(t.trail, s.trail) << "console lines and memos of every cycle up to here";
    // Stops at the first differing snapshot, since later ones usually differ as a consequence.
    if (HasFailure()) return;
  }
}

}  // namespace navsim::testing
