#pragma once
// The command line of both programs, read with Qt's parser from one table of
// options per program. Every program has --batch (no window), -h/--help and
// --version; the table adds the program's own options.
//
// Adding an option is one line in the program's table, e.g.
//   {.name = "track", .value = "FILE", .help = "write the track to FILE"},
// and reading it where it is used: `cl.value("track")` (an option given at
// most once), `cl.values("press")` (a repeated one, in order) or
// `cl.isSet("fast")` (a flag). Repeats, missing values, unknown options and
// options of the other mode are refused with their cause before the program
// sees them.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace nav {

// The modes an option belongs to: the window (no --batch), batch mode, or both.
enum class OptionUse { Window, Batch, Both };
// How often an option may be given: at most once, any number of times (the
// values in order), or at least once in its mode.
enum class OptionCount { Once, Repeated, Required };

struct CliOption {
  const char* name;             // the long name, without "--"
  const char* value = nullptr;  // the value's name in the help ("FILE"); null for a flag
  const char* help = "";        // one line for --help
  OptionUse use = OptionUse::Batch;
  OptionCount count = OptionCount::Once;
  const char* missing = "needs a value";  // follows "--NAME" when the value is missing
  const char* unless = nullptr;           // Required, but not with this option
  // Takes two values, "--span A B": value() gives them as one, "A B".
  bool pair = false;
};

struct CliProgram {
  const char* name;         // "navsim"
  const char* windowWhat;   // what the program does without --batch
  const char* batchWhat;    // what it does with --batch
  std::string notes;        // lines after the options (ending with a line end), or empty
};

class CommandLine {
 public:
  CommandLine(CliProgram program, std::vector<CliOption> options);

  // Reads the arguments (argv[0] is the program). The exit status when the
  // program is to end here: 0 after --help or --version (printed on `out`),
  // 2 after a usage error (its cause and the usage printed on `err`).
  // Arguments are taken byte for byte, whatever their encoding.
  std::optional<int> parse(int argc, const char* const* argv, std::FILE* out = stdout, std::FILE* err = stderr);

  bool batch() const { return isSet("batch"); }
  bool isSet(const std::string& name) const;
  // The value of an option given at most once.
  std::optional<std::string> value(const std::string& name) const;
  // The values of a repeated option, in the order given.
  std::vector<std::string> values(const std::string& name) const;

  // A usage error found by the program: "NAME: reason" and the usage on the
  // error stream; returns 2.
  int usageError(const std::string& reason) const;
  // Any other reason not to start: "NAME: reason" alone; returns 2.
  int cannotStart(const std::string& reason) const;

  std::string helpText() const;
  std::string versionText() const;

 private:
  const CliOption* find(const std::string& name) const;
  std::optional<std::string> check(const std::vector<std::string>& args);

  CliProgram program_;
  std::vector<CliOption> options_;  // --batch, the program's, -h/--help, --version
  std::vector<std::pair<std::string, std::string>> given_;  // (name, value) in the order given
  std::FILE* err_ = stderr;
};

// The help's list of the buttons --press takes, each with its window caption;
// `buttons` holds entries with `name` and `caption`.
template <typename Buttons>
std::string buttonList(const Buttons& buttons) {
  std::string text = "BUTTON, and the caption of the window's button it presses:\n";
  for (const auto& b : buttons) {
    const std::string name = b.name;
    text += "  " + name + std::string(name.size() < 12 ? 12 - name.size() : 1, ' ') + "\"" + b.caption + "\"\n";
  }
  return text;
}

// True when `name` ends with ".png" (any case) after at least one character.
// The version as one word, "1.0.0+52-g1a2b3c4" (the project's version, then
// git's description of the sources where there is one).
std::string versionTag();

bool hasPngExtension(const std::string& name);

// The buttons of `--press`, in order, as `find` (the program's button lookup)
// gives them; the cause of a usage error for a name it does not know.
template <typename Find, typename Button>
std::optional<std::string> readPresses(const CommandLine& cl, Find find, std::vector<const Button*>& presses) {
  for (const std::string& name : cl.values("press")) {
    const Button* b = find(name);
    if (!b) return "unknown button '" + name + "'";
    presses.push_back(b);
  }
  return std::nullopt;
}

// The PNG file of `--snapshot`; the cause of a usage error for another name.
std::optional<std::string> readSnapshot(const CommandLine& cl, std::optional<std::string>& snapshot);

}  // namespace nav
