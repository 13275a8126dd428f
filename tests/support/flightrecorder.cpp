/*
 * Records a flight's outputs at chosen cycles, writes them as a data file, reads such a file back
 * and reports how the two differ. Flight routes the fake host's cycle end into cycleEnd. cycleEnd
 * folds every cycle into a running hash and, at the takeAt cycles, builds an Outputs in
 * outputFields order. Values stay in written form, and readOutputsFile passes each one it reads
 * through canonical, so both sides compare in one spelling. expectOutputs then either rewrites the
 * data file, when renewingFlights says so, or reads it and reports each difference at its line.
 */
#include "flightrecorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace navsim::testing {

namespace {

// The number of memos each taken cycle records; the static_assert in cycleEnd ties it to the size
// of form_.memo.
constexpr int kMemos = 17;
// The engine files mot1.txt to mot8.txt, used both for the field names and for what cycleEnd
// reads.
constexpr int kEngineFiles = 8;

// At least one character must come before " hash", so a field named " hash" alone does not count.
// The names that end this way are the three running hashes and "trajectoire.txt hash".
bool isHashField(const std::string& name) { return name.size() > 5 && name.ends_with(" hash"); }
bool isBoardField(const std::string& name) { return name == "board"; }

// An int32 written in decimal, with a '-' before a negative one.
bool readInt32(std::string_view s, int32_t& v) {
  const bool negative = s.starts_with('-');
  if (negative) s.remove_prefix(1);
  // A lone "-", more than ten digits or a leading zero fails, so "07" is rejected while "0"
  // passes. Ten digits at most cannot overflow the int64_t sum.
  if (s.empty() || s.size() > 10 || (s.size() > 1 && s.front() == '0')) return false;
  int64_t n = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  if (negative) n = -n;
  // Example: "-2147483648" becomes INT32_MIN and is accepted, while "2147483648" exceeds INT32_MAX
  // and fails.
  if (n < INT32_MIN || n > INT32_MAX) return false;
  v = static_cast<int32_t>(n);
  return true;
}

// The length of the UTF-8 sequence that starts at s[i] (2 to 4), or 0 when
// the bytes there are not one (a stray continuation byte, a truncated or
// overlong sequence, a surrogate, a code point above U+10FFFF).
size_t utf8Length(std::string_view s, size_t i) {
  // A byte past the end reads as 0, which no continuation range accepts, so a sequence cut short
  // by the end of s gives 0.
  auto byte = [&](size_t k) { return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0; };
  auto within = [](unsigned char c, unsigned char lo, unsigned char hi) { return lo <= c && c <= hi; };
  const unsigned char c = byte(0);
  // Lead bytes C0 and C1 could only start overlong two-byte forms, so the two-byte range begins at
  // C2.
  if (within(c, 0xC2, 0xDF)) return within(byte(1), 0x80, 0xBF) ? 2 : 0;
  if (within(c, 0xE0, 0xEF)) {
    // After E0 the second byte must be A0 or more, or else the three bytes encode a code point
    // that fits in two. After ED it must be 9F or less, which keeps out the surrogates U+D800 to
    // U+DFFF.
    const unsigned char lo = c == 0xE0 ? 0xA0 : 0x80, hi = c == 0xED ? 0x9F : 0xBF;
    return within(byte(1), lo, hi) && within(byte(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (within(c, 0xF0, 0xF4)) {
    // After F0 the second byte must be 90 or more, which keeps out overlong forms. After F4 it
    // must be 8F or less, which stops at U+10FFFF.
    const unsigned char lo = c == 0xF0 ? 0x90 : 0x80, hi = c == 0xF4 ? 0x8F : 0xBF;
    return within(byte(1), lo, hi) && within(byte(2), 0x80, 0xBF) && within(byte(3), 0x80, 0xBF) ? 4 : 0;
  }
  // ASCII, the continuation bytes 80 to BF, C0, C1 and F5 to FF all land here.
  return 0;
}

// The value of a hex digit in either case, or -1 for any other character.
int hexDigit(char c) {
  if ('0' <= c && c <= '9') return c - '0';
  if ('a' <= c && c <= 'f') return c - 'a' + 10;
  if ('A' <= c && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A value as the recorder writes it: texts quoted again, hashes in lower
// case, board calls spelt out again. False, with the reason, for a malformed
// one.
bool canonical(const std::string& field, std::string_view value, std::string& out, std::string& error) {
  if (isHashField(field)) {
    // The value must be exactly 18 characters: "0x" then 16 digits. Upper-case digits are accepted
    // and hexHash writes them back in lower case, so "0xABCD..." and "0xabcd..." compare equal.
    bool ok = value.size() == 18 && value.starts_with("0x");
    uint64_t v = 0;
    for (size_t i = 2; ok && i < value.size(); ++i) {
      const int d = hexDigit(value[i]);
      ok = d >= 0;
      v = v << 4 | static_cast<uint64_t>(d);
    }
    if (!ok) {
      error = "a hash is 0x and 16 hex digits";
      return false;
    }
    out = hexHash(v);
    return true;
  }
  if (isBoardField(field)) {
    std::vector<RecordingBoard::Call> calls;
    // Parsing and writing back keeps only the forms readBoardCalls accepts, and gives each one the
    // single spelling boardCalls writes.
    if (!readBoardCalls(value, calls, error)) return false;
    out = boardCalls(calls);
    return true;
  }
  // Any other field is a quoted text. Unquoting and quoting again gives one spelling for the same
  // bytes: "\x41" comes back as "A", and a raw byte that is not UTF-8 comes back as \xHH.
  std::string bytes;
  if (!unquoteText(value, bytes, error)) return false;
  out = quoteText(bytes);
  return true;
}

// Unlike readFile, this reports a file that cannot be opened, so expectOutputs can tell a missing
// data file from an empty one.
bool readWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  text = s.str();
  return !in.bad();
}

// The last two lines of the trajectory log: its latest record.
std::string lastRecord(const std::string& log) {
  // Searching from start - 2 skips the newline at start - 1 that ends the line already taken.
  // Example: for "a\nb\nc\n" the first step finds index 3 and start becomes 4; the second finds
  // index 1 and start becomes 2, giving "b\nc\n". A log with fewer lines is returned whole.
  size_t start = log.size();
  for (int n = 0; n < 2 && start > 0; ++n) {
    const size_t nl = start >= 2 ? log.rfind('\n', start - 2) : std::string::npos;
    start = nl == std::string::npos ? 0 : nl + 1;
  }
  return log.substr(start);
}

// Gives "none" for no cycles, or else the numbers in order, as in "10, 20, 30".
std::string cycleList(const std::vector<Outputs>& v) {
  if (v.empty()) return "none";
  std::string s;
  for (const Outputs& o : v) s += (s.empty() ? "" : ", ") + std::to_string(o.cycle);
  return s;
}

}  // namespace

// Renews only when the variable is set, is not empty and is not "0".
bool renewingFlights() {
  const char* v = std::getenv("NAVSIM_PRINT_FLIGHTS");
  return v && *v && std::string(v) != "0";
}

const std::vector<std::string>& outputFields() {
  // Built once. The order is that of the values cycleEnd pushes and of the lines in a data file:
  // console, Memo1 to Memo17, mot1.txt to mot8.txt, board, then five more, 32 names in all.
  static const std::vector<std::string> fields = [] {
    std::vector<std::string> f{"console"};
    for (int i = 1; i <= kMemos; ++i) f.push_back("Memo" + std::to_string(i));
    for (int i = 1; i <= kEngineFiles; ++i) f.push_back("mot" + std::to_string(i) + ".txt");
    f.push_back("board");
    for (const char* name : {"carte.txt", "trajectoire.txt last record", "trajectoire.txt hash",
                             "drawing hash", "console and memos hash"})
      f.push_back(name);
    return f;
  }();
  return fields;
}

// The five named escapes are written as such, printable ASCII and whole valid UTF-8 sequences as
// they are, and any other byte as \xHH in upper case. Example: C3 A9 is copied, while C3 followed
// by "A" gives "\xC3A".
std::string quoteText(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const char* escape = c == '\\'   ? "\\\\"
                         : c == '"'  ? "\\\""
                         : c == '\n' ? "\\n"
                         : c == '\r' ? "\\r"
                         : c == '\t' ? "\\t"
                                     : nullptr;
    if (escape) {
      out += escape;
      ++i;
    } else if ((0x20 <= c && c < 0x7F)) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t n = c >= 0x80 ? utf8Length(s, i) : 0) {
      out.append(s.substr(i, n));
      i += n;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
      ++i;
    }
  }
  return out + "\"";
}

bool unquoteText(std::string_view q, std::string& bytes, std::string& error) {
  bytes.clear();
  // The text needs two bytes at least, so a pair of quotes alone is the empty text.
  if (q.size() < 2 || q.front() != '"' || q.back() != '"') {
    error = "a text is written between double quotes";
    return false;
  }
  // i runs only over the bytes between the quotes.
  for (size_t i = 1; i + 1 < q.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(q[i]);
    // Raw control bytes and DEL are refused; quoteText never writes them raw.
    if (c < 0x20 || c == 0x7F) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "a control byte 0x%02X in a text (written \\x%02X)", c, c);
      error = buf;
      return false;
    }
    // An unescaped quote inside is refused, so the last byte is the only closing quote.
    if (c == '"') {
      error = "a double quote inside a text (written \\\")";
      return false;
    }
    if (c != '\\') {
      bytes += static_cast<char>(c);
      continue;
    }
    // A backslash right before the closing quote would escape it. Example: in the four bytes
    // quote, a, backslash, quote, i + 2 reaches the size.
    if (i + 2 >= q.size()) {
      error = "a backslash at the end of a text";
      return false;
    }
    const char e = q[++i];
    if (e == '\\' || e == '"') {
      bytes += e;
    } else if (e == 'n') {
      bytes += '\n';
    } else if (e == 'r') {
      bytes += '\r';
    } else if (e == 't') {
      bytes += '\t';
    } else if (e == 'x' && i + 3 < q.size() && hexDigit(q[i + 1]) >= 0 && hexDigit(q[i + 2]) >= 0) {
      bytes += static_cast<char>(hexDigit(q[i + 1]) * 16 + hexDigit(q[i + 2]));
      i += 2;
    } else {
      error = std::string("an unknown escape \\") + e + " (known: \\\\ \\\" \\n \\r \\t \\xHH)";
      return false;
    }
  }
  return true;
}

// Example: selecting 0, opening 1 and putting 2048 on channel 2 give "select 0, open 1, ch2=2048";
// no calls give "none".
std::string boardCalls(const std::vector<RecordingBoard::Call>& calls) {
  using Op = RecordingBoard::Op;
  if (calls.empty()) return "none";
  std::string out;
  for (const RecordingBoard::Call& call : calls) {
    if (!out.empty()) out += ", ";
    if (call.op == Op::SetCurrentDevice) out += "select " + std::to_string(call.a);
    if (call.op == Op::OpenDevice) out += "open " + std::to_string(call.a);
    if (call.op == Op::OutputAnalogChannel)
      out += "ch" + std::to_string(call.a) + "=" + std::to_string(call.b);
  }
  return out;
}

bool readBoardCalls(std::string_view text, std::vector<RecordingBoard::Call>& calls, std::string& error) {
  using Op = RecordingBoard::Op;
  calls.clear();
  if (text == "none") return true;
  for (size_t start = 0;;) {
    // The last call has no ", " after it, so find gives npos, and min turns that into the end of
    // the text.
    const size_t end = std::min(text.find(", ", start), text.size());
    const std::string_view call = text.substr(start, end - start);
    // Example: in "ch2=2048" the digits between "ch" and "=" give the channel, 2, and those after
    // it give the value, 2048.
    const size_t equals = call.find('=');
    int32_t a = 0, b = 0;
    // readInt32 refuses spaces and leading zeros, so "select  1" and "select 01" are not calls.
    if (call.starts_with("select ") && readInt32(call.substr(7), a)) {
      calls.push_back({Op::SetCurrentDevice, a, 0});
    } else if (call.starts_with("open ") && readInt32(call.substr(5), a)) {
      calls.push_back({Op::OpenDevice, a, 0});
    } else if (call.starts_with("ch") && equals != std::string_view::npos &&
               readInt32(call.substr(2, equals - 2), a) && readInt32(call.substr(equals + 1), b)) {
      calls.push_back({Op::OutputAnalogChannel, a, b});
    } else {
      // An empty text, a trailing ", " or any unknown piece ends here.
      error = "\"" + std::string(call) +
              "\" is not a board call (select N, open N or chC=V, separated by \", \"; or none)";
      return false;
    }
    if (end == text.size()) return true;
    // Skips the two bytes of ", ".
    start = end + 2;
  }
}

std::string hexHash(uint64_t v) {
  char buf[32];
  // Zero-padded to 16 lower-case digits: the 18-character form canonical requires.
  std::snprintf(buf, sizeof buf, "0x%016llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string writeOutputsFile(const std::string& title, const std::vector<Outputs>& cycles) {
  // Every header line starts with "#", so readOutputsFile skips them all.
  std::string out =
      "# " + title +
      "\n"
      "# The flight's outputs at the end of each cycle below:\n"
      "#   console                      the console lines of that cycle, joined by \\n\n"
      "#   Memo1 .. Memo17              the memos' texts\n"
      "#   mot1.txt .. mot8.txt         the engine files' bytes\n"
      "#   board                        the board calls of that cycle: select N (current device),\n"
      "#                                open N (device), chC=V (value V on analog channel C)\n"
      "#   carte.txt                    its bytes (\"\" when there is none)\n"
      "#   trajectoire.txt last record  its last two lines\n"
      "#   trajectoire.txt hash         of the whole file\n"
      "#   drawing hash                 of every drawing call so far\n"
      "#   console and memos hash       of every cycle's console lines and memos so far\n"
      "# Texts are quoted, with \\\\ \\\" \\n \\r \\t and \\xHH; hashes are 64-bit FNV-1a.\n"
      "# Renew after a deliberate change of the outputs: NAVSIM_PRINT_FLIGHTS=1 (see docs/dev/testing.md).\n";
  const std::vector<std::string>& fields = outputFields();
  for (const Outputs& o : cycles) {
    // A blank line comes before each cycle; the reader skips it.
    out += "\ncycle " + std::to_string(o.cycle) + "\n";
    // Stops at the shorter of fields and values; expectOutputs checks beforehand that each cycle
    // has one value per field.
    for (size_t i = 0; i < fields.size() && i < o.values.size(); ++i)
      out += fields[i] + ": " + o.values[i] + "\n";
  }
  return out;
}

bool readOutputsFile(std::string_view text, std::vector<Outputs>& cycles, FileError& error) {
  const std::vector<std::string>& fields = outputFields();
  cycles.clear();
  // fail records the line and reason and returns false, so each check below is a single return.
  auto fail = [&](int line, std::string reason) {
    error = {line, std::move(reason)};
    return false;
  };
  // Every field of the cycle just read is there.
  auto complete = [&] {
    // A cycle is checked only when the next one opens or the text ends. lines[i] stays 0 for a
    // field never read, since line numbers start at 1.
    if (cycles.empty()) return true;
    const Outputs& c = cycles.back();
    for (size_t i = 0; i < fields.size(); ++i)
      if (c.lines[i] == 0) return fail(c.line, "cycle " + std::to_string(c.cycle) + " lacks " + fields[i]);
    return true;
  };
  int number = 0;
  // Lines are counted from 1; a final "\n" ends the loop without adding an empty line.
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // Comment lines are skipped before any other check.
    if (!line.empty() && line.front() == '#') continue;
    // A CR before the LF would end up inside the value, so such a file is refused.
    if (line.ends_with('\r'))
      return fail(number, "the line ends in CR LF (the lines of a data file end in LF alone)");
    if (line.empty()) continue;

    if (line.starts_with("cycle ")) {
      const std::string_view n = line.substr(6);
      long cycle = 0;
      // The number must be one to nine digits without a leading zero, so "cycle 0" and "cycle 010"
      // fail; nine digits always fit in a long.
      bool ok = !n.empty() && n.size() <= 9 && n.front() != '0';
      for (char c : n) {
        ok = ok && '0' <= c && c <= '9';
        cycle = cycle * 10 + (c - '0');
      }
      if (!ok) return fail(number, "\"cycle\" is followed by a cycle number");
      // The previous cycle must be complete before the next one opens.
      if (!complete()) return false;
      // Cycle numbers must rise strictly, so a repeated cycle fails as well.
      if (!cycles.empty() && cycle <= cycles.back().cycle)
        return fail(number, "cycle " + std::to_string(cycle) + " comes after cycle " +
                                std::to_string(cycles.back().cycle));
      Outputs o;
      o.cycle = cycle;
      o.line = number;
      // There is a slot for every field; a line of 0 marks one not yet read.
      o.values.resize(fields.size());
      o.lines.resize(fields.size());
      cycles.push_back(std::move(o));
      continue;
    }

    // The line is split at the first ": ", so a value may itself contain ": ".
    const size_t colon = line.find(": ");
    if (colon == std::string_view::npos) return fail(number, "neither \"cycle N\" nor \"field: value\"");
    const std::string name(line.substr(0, colon));
    const auto it = std::find(fields.begin(), fields.end(), name);
    if (it == fields.end()) return fail(number, "no field is named \"" + name + "\"");
    // Unknown names fail first; after that, a known field before any "cycle N" fails.
    if (cycles.empty()) return fail(number, name + " before the first \"cycle N\" line");
    Outputs& c = cycles.back();
    const size_t i = static_cast<size_t>(it - fields.begin());
    // A field read twice is reported with both of its lines.
    if (c.lines[i] != 0)
      return fail(number, name + " a second time in cycle " + std::to_string(c.cycle) + " (first on line " +
                              std::to_string(c.lines[i]) + ")");
    std::string reason;
    // canonical writes the value straight into its slot, in the spelling the recorder would write.
    if (!canonical(name, line.substr(colon + 2), c.values[i], reason))
      return fail(number, name + ": " + reason);
    c.lines[i] = number;
  }
  // The last cycle is checked for completeness at the end of the text. An empty text gives no
  // cycles and succeeds.
  return complete();
}

std::vector<Difference> differences(const std::vector<Outputs>& expected, const std::vector<Outputs>& taken,
                                    long cyclesFlown) {
  std::vector<Difference> out;
  const std::vector<std::string>& fields = outputFields();

  // k is the length of the run of matching cycle numbers from the start.
  size_t k = 0;
  while (k < expected.size() && k < taken.size() && expected[k].cycle == taken[k].cycle) ++k;
  if (k < expected.size() || k < taken.size()) {
    // The line is that of the first expected cycle out of step, or else the last expected cycle's
    // when the flight took more, or else 1 for a file with none. Example: file cycles 10, 20, 30
    // and flight cycles 10, 20 give k = 2 and the line of cycle 30.
    const int line = k < expected.size() ? expected[k].line : expected.empty() ? 1 : expected.back().line;
    out.push_back({line, "the cycles differ: the flight took cycles " + cycleList(taken) + " and flew " +
                             std::to_string(cyclesFlown) + " cycles; the data file has cycles " +
                             cycleList(expected)});
  }

  // The cycles both have, earliest first.
  std::vector<std::pair<const Outputs*, const Outputs*>> differing;
  // Cycles are matched by number, so values are still compared when the two lists differ.
  for (const Outputs& e : expected) {
    auto t = std::find_if(taken.begin(), taken.end(), [&](const Outputs& o) { return o.cycle == e.cycle; });
    if (t != taken.end() && t->values != e.values) differing.emplace_back(&e, &*t);
  }
  if (differing.empty()) return out;
  // Only the earliest differing cycle is reported field by field, each field at the line of its
  // own value.
  const Outputs& e = *differing.front().first;
  const Outputs& t = *differing.front().second;
  for (size_t i = 0; i < fields.size(); ++i) {
    // A value missing on either side shows as "(none)".
    if (i < e.values.size() && i < t.values.size() && e.values[i] == t.values[i]) continue;
    out.push_back({i < e.lines.size() ? e.lines[i] : e.line,
                   "cycle " + std::to_string(e.cycle) + ", " + fields[i] +
                       ":\n  expected: " + (i < e.values.size() ? e.values[i] : "(none)") +
                       "\n  actual:   " + (i < t.values.size() ? t.values[i] : "(none)")});
  }
  if (differing.size() > 1) {
    std::string later;
    for (size_t j = 1; j < differing.size(); ++j)
      later += (j > 1 ? ", " : "") + std::to_string(differing[j].first->cycle);
    // The later cycles are named in the last message only.
    out.back().message += "\n(later cycles that differ as well: " + later + ")";
  }
  return out;
}

Flight::Flight() {
  // The form talks to the fake host; the decimal comma matches the plan's Table1.txt.
  form_.host = &host_;
  form_.decimalSeparator = ',';
  // At the host's cycle end, outputs are recorded, and the host's cursor queries read the script
  // that fly parses.
  host_.onCycleEnd = [this] { cycleEnd(); };
  host_.cursorAt = [this](double t) { return cursor_.at(t); };
}

void Flight::loadPlan(const std::string& table1) {
  // A relative path, so the plan lands in the flight's current folder; the two buttons are then
  // pressed in this order.
  writeFile("Table1.txt", table1);
  form_.Button5Click();
  form_.Button4Click();
}

void Flight::fly(void (TForm1::*button)(), long cycles, const std::string& cursor) {
  std::string error;
  // On a bad script, ASSERT_TRUE returns from fly, so the button is not pressed.
  ASSERT_TRUE(cursor_.parse(cursor, error)) << error;
  // host_.cycles counts across presses, so the limit is made relative to this press. Example:
  // after 100 cycles, fly(..., 50) stops at cycle 150.
  host_.closeAfter = host_.cycles + cycles;
  (form_.*button)();
}

void Flight::cycleEnd() {
  std::string console;
  // consoleSeen_ and boardSeen_ mark where the previous cycle stopped reading, so each cycle takes
  // only its own console lines and board calls. Console lines are kept only while
  // host_.keepConsole is set.
  for (size_t i = consoleSeen_; i < host_.console.size(); ++i) {
    if (i > consoleSeen_) console += '\n';
    console += host_.console[i];
    trail_.text(host_.console[i]);
  }
  consoleSeen_ = host_.console.size();
  const std::vector<RecordingBoard::Call> calls(
      host_.boards.calls.begin() + static_cast<std::ptrdiff_t>(boardSeen_), host_.boards.calls.end());
  boardSeen_ = host_.boards.calls.size();
  // Every cycle, taken or not, is folded into trail_: its console lines, all memo texts and its
  // number. A change in a cycle that is not taken still shows at the next taken one.
  for (const Memo& m : form_.memo) trail_.text(m.text());
  trail_.number(host_.cycles);

  // Values are built only at the cycles given to takeAt.
  if (std::find(takeAt_.begin(), takeAt_.end(), host_.cycles) == takeAt_.end()) return;
  static_assert(std::tuple_size_v<decltype(form_.memo)> == kMemos);
  Outputs o;
  o.cycle = host_.cycles;
  // The push order must match outputFields, field for field.
  o.values.push_back(quoteText(console));
  for (const Memo& m : form_.memo) o.values.push_back(quoteText(m.text()));
  for (int i = 1; i <= kEngineFiles; ++i)
    o.values.push_back(quoteText(readFile("mot" + std::to_string(i) + ".txt")));
  o.values.push_back(boardCalls(calls));
  o.values.push_back(quoteText(readFile("carte.txt")));
  // The log is read once, for both the last record and the hash of the whole file.
  const std::string log = readFile("trajectoire.txt");
  o.values.push_back(quoteText(lastRecord(log)));
  Hash h;
  h.text(log);
  o.values.push_back(hexHash(h.value));
  // The canvas hash runs over every drawing call since the flight began, not only this cycle's.
  o.values.push_back(hexHash(canvas_.hash.value));
  o.values.push_back(hexHash(trail_.value));
  taken_.push_back(std::move(o));
}

void Flight::expectOutputs(const std::string& file) {
  const std::string shown = "tests/navsim/flights/" + file;
  const std::string path = std::string(NAV_SOURCE_DIR) + "/" + shown;
  // Each cycle must hold one value per field before it is written or compared.
  for (const Outputs& o : taken_) ASSERT_EQ(o.values.size(), outputFields().size()) << "cycle " << o.cycle;

  if (renewingFlights()) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The title names the test, on the data file's first comment line.
    const std::string text = writeOutputsFile(
        std::string(test->test_suite_name()) + "." + test->name() + " in tests/navsim/core/test_flights.cpp",
        taken_);
    std::string old;
    // An identical file is left alone; either way the test is skipped rather than compared.
    if (readWhole(path, old) && old == text) {
      std::fprintf(stderr, "%s: unchanged\n", shown.c_str());
      GTEST_SKIP() << shown << " unchanged";
    }
    std::error_code ec;
    // A failure to create the folder shows as the failed write below.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    ASSERT_TRUE(out) << "cannot write " << path;
    std::fprintf(stderr, "rewrote %s\n", shown.c_str());
    GTEST_SKIP() << "rewrote " << shown;
  }

  std::string text;
  // A missing data file fails the test, with a hint on how to create it.
  if (!readWhole(path, text)) {
    ADD_FAILURE() << "cannot read the data file " << path << " (NAVSIM_PRINT_FLIGHTS=1 writes it)";
    return;
  }
  std::vector<Outputs> expected;
  FileError error;
  if (!readOutputsFile(text, expected, error)) {
    // A malformed file fails at its bad line, so the report points into the data file.
    ADD_FAILURE_AT(path.c_str(), error.line)
        << "malformed data file " << shown << ", line " << error.line << ": " << error.reason;
    return;
  }
  // Each difference is reported at the data-file line it concerns, with the number of cycles
  // flown.
  for (const Difference& d : differences(expected, taken_, host_.cycles))
    ADD_FAILURE_AT(path.c_str(), d.line) << shown << ", " << d.message;
}

}  // namespace navsim::testing
