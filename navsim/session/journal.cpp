// The journal's text: quoted texts, and a journal read, damaged or not, and
// its release. What records one is in journalrecorder.cpp.

#include "navsim/session/journal.h"

#include <charconv>
#include <cstring>
#include <system_error>

#include "common/outputfile.h"
#include "common/printable.h"
#include "navsim/core/clocks.h"

namespace navsim {

// Gives the word an end line carries for each way a run ends; parseJournal matches end words
// through it, and since words are never empty, None is never matched.
const char* endWord(JournalEnd e) {
  switch (e) {
    case JournalEnd::TimeLimit:
      return "time";
    case JournalEnd::StopZone:
      return "stop";
    case JournalEnd::Closed:
      return "closed";
    case JournalEnd::UserStop:
      return "stopped";
    case JournalEnd::Interrupted:
      return "interrupted";
    case JournalEnd::Fault:
      return "fault";
    case JournalEnd::None:
      break;
  }
  return "";
}

namespace {

// A line cut into its words; a quoted text is one word, kept quoted.
bool words(std::string_view line, std::vector<std::string_view>& out) {
  out.clear();
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ') {
      ++i;
      continue;
    }
    const size_t start = i;
    if (line[i] == '"') {
      ++i;
      while (i < line.size() && line[i] != '"') i += line[i] == '\\' ? 2 : 1;
      // Also reached when a backslash is the last byte, which steps past the end.
      if (i >= line.size()) return false;
      ++i;
      if (i < line.size() && line[i] != ' ') return false;
    } else {
      while (i < line.size() && line[i] != ' ') ++i;
    }
    out.push_back(line.substr(start, i - start));
  }
  return true;
}

// True only when the whole non-empty word is a decimal integer that fits Int: trailing bytes, a
// leading '+' or space, and overflow all fail.
template <typename Int>
bool whole(std::string_view s, Int& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool scaleOf(std::string_view word, int& scale) {
  // "max" stands for no limit; other scales must be whole numbers from 1 to 1000000.
  if (word == "max") {
    scale = ScaledTick::kNoLimit;
    return true;
  }
  return whole(word, scale) && scale >= 1 && scale <= 1000000;
}

}  // namespace

// ---- Quoted texts ----

std::string quoteText(std::string_view bytes) {
  static const char* const hex = "0123456789ABCDEF";
  std::string q = "\"";
  for (const char ch : bytes) {
    // Read unsigned so bytes from 0x80 up take the hex branch and shift cleanly.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\\':
        q += "\\\\";
        break;
      case '"':
        q += "\\\"";
        break;
      case '\n':
        q += "\\n";
        break;
      case '\r':
        q += "\\r";
        break;
      case '\t':
        q += "\\t";
        break;
      default:
        // Printable ASCII, space included, is copied; any other byte becomes \x and two uppercase
        // hex digits, e.g. 0xE9 gives \xE9. No raw quote or line end is left, so words() keeps the
        // text whole and unquoteText restores the exact bytes.
        if (c >= 0x20 && c < 0x7F) {
          q += static_cast<char>(c);
        } else {
          q += "\\x";
          q += hex[c >> 4];
          q += hex[c & 15];
        }
    }
  }
  return q + "\"";
}

bool unquoteText(std::string_view quoted, std::string& bytes) {
  bytes.clear();
  // Both enclosing quotes are required, so a lone quote fails.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return false;
  const std::string_view s = quoted.substr(1, quoted.size() - 2);
  for (size_t i = 0; i < s.size(); ++i) {
    // An unescaped quote inside the text is refused.
    if (s[i] == '"') return false;
    if (s[i] != '\\') {
      bytes += s[i];
      continue;
    }
    // A backslash with nothing after it is refused.
    if (++i >= s.size()) return false;
    switch (s[i]) {
      case '\\':
        bytes += '\\';
        break;
      case '"':
        bytes += '"';
        break;
      case 'n':
        bytes += '\n';
        break;
      case 'r':
        bytes += '\r';
        break;
      case 't':
        bytes += '\t';
        break;
      case 'x': {
        unsigned v = 0;
        // \x needs two more bytes; from_chars then takes upper or lower case hex and both digits
        // must be consumed, so "\x4g" fails.
        if (i + 2 >= s.size()) return false;
        const auto [end, ec] = std::from_chars(s.data() + i + 1, s.data() + i + 3, v, 16);
        if (ec != std::errc() || end != s.data() + i + 3) return false;
        bytes += static_cast<char>(v);
        i += 2;
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

// ---- Reading ----

bool parseJournal(std::string_view text, Journal& journal, std::string& error) {
  // Cleared first, so a failed read leaves no earlier journal behind.
  journal = Journal{};
  size_t pos = 0;
  long lineNo = 0;
  bool header = false;
  Pace pace;  // in effect now: a run starts with it
  std::vector<std::string_view> w;
  std::string bytes;
  // A press is replayed only whole: with its eight edit texts. One that the
  // journal lacks some of (a journal cut while the press was written) is
  // left out, and the damage says where the journal was cut.
  unsigned editsSeen = 0;  // bit n-1: the press's edit n
  long pressLine = 0;
  const auto wholePress = [&]() { return journal.presses.empty() || editsSeen == (1u << kEditBoxes) - 1; };
  // Drops a last press whose edit texts are incomplete and names it in the damage, replacing any
  // damage set just before.
  const auto dropCutPress = [&]() {
    if (wholePress()) return;
    const std::string name = journal.presses.back().button->name;
    journal.presses.pop_back();
    int seen = 0;
    for (int i = 0; i < kEditBoxes; ++i) seen += (editsSeen >> i) & 1;
    journal.damage = "line " + std::to_string(lineNo) + ": the journal is cut inside the press of '" + name +
                     "' (line " + std::to_string(pressLine) + ", " + std::to_string(seen) + " of its " +
                     std::to_string(kEditBoxes) + " edit texts); it is replayed up to the press before";
  };
  // Damage is not an error: parseJournal still returns true, with the presses read up to the
  // damaged line.
  const auto damaged = [&](const std::string& why) {
    journal.damage = "line " + std::to_string(lineNo) + ": " + why;
    dropCutPress();
    return true;
  };
  while (pos < text.size()) {
    const size_t eol = text.find('\n', pos);
    ++lineNo;
    // Before the header a last line without a line end just ends reading; after it, it is damage.
    if (eol == std::string_view::npos) {
      if (!header) break;
      return damaged("cut short (no line end)");
    }
    std::string_view line = text.substr(pos, eol - pos);
    pos = eol + 1;
    // Lines that end in CR LF (a journal through an editor or a transfer
    // that made them so) read as the same lines: a CR inside a text is
    // always quoted.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == '#') continue;
    if (!words(line, w) || w.empty()) {
      // Before the header an unreadable line ends reading, which then fails as "not a navsim
      // journal".
      if (!header) break;
      return damaged("not a journal line");
    }
    if (!header) {
      int format = 0;
      // The first meaningful line must be the magic word and a whole format number; anything else
      // means the text is not a journal.
      if (w.size() != 2 || w[0] != kJournalMagic || !whole(w[1], format)) break;
      // An unreadable format is a hard failure, not damage.
      if (format < kJournalOldestFormat || format > kJournalFormat) {
        error = "a journal of format " + std::string(w[1]) + "; this program reads formats " +
                std::to_string(kJournalOldestFormat) + " to " + std::to_string(kJournalFormat);
        return false;
      }
      journal.format = format;
      header = true;
      continue;
    }
    const std::string_view key = w[0];
    JournalPress* press = journal.presses.empty() ? nullptr : &journal.presses.back();
    // A run is in progress while the last press is a run button with no end line yet.
    const bool inRun = press && press->button->isRun() && press->end == JournalEnd::None;
    if (key == "program" && w.size() == 2) {
      journal.program = std::string(w[1]);
    } else if (key == "separator" && w.size() == 2 && w[1].size() == 1) {
      journal.separator = w[1][0];
    } else if (!wholePress() && key != "edit") {
      return damaged("a line where the press's edit texts go");
    } else if (key == "press" && w.size() == 2) {
      if (inRun) return damaged("a press inside a run that has not ended");
      const Button* b = findButton(w[1]);
      // The unknown name is cut to 40 bytes and quoted, so the message stays one printable line.
      if (!b) return damaged("unknown button " + quoteText(w[1].substr(0, 40)));
      journal.presses.push_back({});
      journal.presses.back().button = b;
      // Each press starts with the pace in effect when it was read.
      journal.presses.back().pace = pace;
      editsSeen = 0;
      pressLine = lineNo;
    } else if (key == "edit" && w.size() == 3 && press) {
      int n = 0;
      if (!whole(w[1], n) || n < 1 || n > kEditBoxes || !unquoteText(w[2], bytes)) return damaged("bad edit line");
      press->edits[n - 1] = bytes;
      editsSeen |= 1u << (n - 1);
    } else if (key == "file" && (w.size() == 3 || w.size() == 4) && press) {
      JournalFile file;
      file.name = std::string(w[1]);
      if (w.size() == 4) {
        // The four-word form records a non-zero read error instead of the file's bytes.
        if (w[2] != "unreadable" || !whole(w[3], file.content.error) || file.content.error == 0)
          return damaged("bad file line");
      } else if (!unquoteText(w[2], file.content.bytes)) {
        return damaged("bad file line");
      }
      press->files.push_back(std::move(file));
    } else if (key == "c" && (w.size() == 4 || w.size() == 5) && inRun) {
      CursorChange c;
      // Five words read "c cycle out x y"; four read "c cycle x y", with the cursor over the view.
      const bool out = w.size() == 5;
      if ((out && w[2] != "out") || !whole(w[1], c.cycle) || !whole(w[w.size() - 2], c.at.x) ||
          !whole(w.back(), c.at.y))
        return damaged("bad cursor line");
      const long last = press->cursor.empty() ? 0 : press->cursor.back().cycle;
      // Cursor cycles must rise strictly and come after the cycles already counted; e.g. after
      // "cycles 40", "c 40 …" is damage.
      if (c.cycle <= last || c.cycle <= press->cycles) return damaged("cursor cycles out of order");
      c.over = !out;
      press->cursor.push_back(c);
    } else if ((key == "pace" || key == "pause" || key == "resume") && journal.format >= 2 &&
               w.size() == (key == "pace" ? 2u : 1u) + (inRun ? 1 : 0)) {
      // With the cycle of the run in progress, or between runs for the next one.
      Pace next = pace;
      // In a run the word count includes a trailing cycle: "pace 4 120" sets scale 4 from cycle
      // 120, while "pause" alone between runs applies to the next run.
      if (key == "pace" && !scaleOf(w[1], next.scale)) return damaged("bad pace line");
      if (key != "pace") next.paused = key == "pause";
      if (inRun) {
        long cycle = 0;
        const long last = press->paces.empty() ? 1 : press->paces.back().cycle;
        if (!whole(w.back(), cycle) || cycle < 1) return damaged("bad pace line");
        // A pace may share its cycle with the one before but may not go back, nor fall at or
        // before the cycles already counted.
        if (cycle < last || cycle <= press->cycles) return damaged("pace cycles out of order");
        press->paces.push_back({cycle, next});
      }
      // Updated in and out of runs, so the next press starts with it.
      pace = next;
    } else if (key == "clock" && journal.format >= 2 && w.size() == 2 && inRun && !press->startMs &&
               press->cycles == 0) {
      int64_t ms = 0;
      if (!whole(w[1], ms)) return damaged("bad clock line");
      press->startMs = ms;
    } else if (key == "cycles" && w.size() == 2 && inRun) {
      long n = 0;
      if (!whole(w[1], n) || n < press->cycles) return damaged("bad cycles line");
      press->cycles = n;
    } else if (key == "end" && (w.size() == 3 || w.size() == 4) && press && press->button->isRun() && inRun) {
      long n = 0;
      JournalEnd e = JournalEnd::None;
      for (JournalEnd k :
           {JournalEnd::TimeLimit, JournalEnd::StopZone, JournalEnd::Closed, JournalEnd::UserStop,
            JournalEnd::Interrupted, JournalEnd::Fault})
        if (w[1] == endWord(k)) e = k;
      // The cycle count may not decrease, and a message follows only a fault end; once ended, the
      // run no longer counts as in progress and a new press may follow.
      if (e == JournalEnd::None || !whole(w[2], n) || n < press->cycles) return damaged("bad end line");
      if (w.size() == 4 && (e != JournalEnd::Fault || !unquoteText(w[3], press->message)))
        return damaged("bad end line");
      press->end = e;
      press->cycles = n;
    } else {
      // Any unknown key, or a known key with the wrong word count or out of place, is damage.
      return damaged("unexpected " + quoteText(key.substr(0, 40)));
    }
  }
  if (!header) {
    error = "not a navsim journal";
    return false;
  }
  // A journal ending inside a press's edit texts drops that press.
  dropCutPress();
  return true;
}

std::string journalRelease(const Journal& journal) {
  std::string_view p = journal.program;
  const std::string_view name = "navsim-";
  // Strips the "navsim-" prefix and anything from the first '+': "navsim-3.2+dev" gives "3.2"; an
  // empty program gives an empty release.
  if (p.substr(0, name.size()) == name) p.remove_prefix(name.size());
  return std::string(p.substr(0, p.find('+')));
}

std::optional<std::string> releaseProblem(const Journal& journal, std::string_view release) {
  const std::string own = journalRelease(journal);
  // No problem only when the releases match exactly.
  if (own == release) return std::nullopt;
  const std::string its = journal.program.empty() ? std::string("names no program")
                                                  : "was written by " + journal.program + ", release " + own;
  return its + "; this program, release " + std::string(release) + ", replays only the journals of its release";
}

bool readJournal(const std::string& path, Journal& journal, std::string& error) {
  const nav::FileBytes file = nav::readWholeFile(path);
  if (!file.ok()) {
    // Reports the read error through strerror, with the path made printable.
    error = "journal '" + nav::printable(path) + "': cannot be read: " + std::strerror(file.error);
    return false;
  }
  if (!parseJournal(file.bytes, journal, error)) {
    error = "journal '" + nav::printable(path) + "': " + error;
    return false;
  }
  return true;
}

}  // namespace navsim
