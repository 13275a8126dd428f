/*
 * Turns the program's option table into a QCommandLineParser and checks a command line against it.
 * The constructor puts --batch first and --help and --version last. parse() runs check(), which
 * hands the arguments to Qt, rewords Qt's refusals, then records the options in given_ in the
 * order given and applies the rules Qt does not know: a repeat of a once-only option, options of
 * the wrong mode, a missing required option. isSet(), value() and values() read only given_, so
 * they reflect the last parse(). The help text is built from the same table.
 */
#include "common/qt/cmdline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <algorithm>
#include <map>

#include "navversion.h"

namespace nav {

namespace {

constexpr size_t kWidth = 100;  // the help's lines are wrapped to this many characters

// Arguments go through Qt as Latin-1, one character per byte, so that every
// byte comes back as it was given whatever the encoding.
QString toQt(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }
// Reverses toQt: each Latin-1 character becomes its one byte again.
std::string fromQt(const QString& s) { return s.toLatin1().toStdString(); }

// "--name", or "-n" for a one-letter name.
std::string spelled(const CliOption& o) {
  const std::string name = o.name;
  // For example "o" gives "-o" and "altitude" gives "--altitude".
  std::string s = name.size() == 1 ? "-" : "--";
  s += name;
  return s;
}

// "--name VALUE" as the help shows it.
std::string withValue(const CliOption& o) {
  std::string s = spelled(o);
  if (o.value) s += std::string(" ") + o.value;
  return s;
}

// Once gives "[--x V]", Repeated "[--x V ...]", Required "--x V [--x V ...]"; the last shows that
// at least one is needed.
std::string synopsisItem(const CliOption& o) {
  const std::string one = withValue(o);
  switch (o.count) {
    case OptionCount::Once: return "[" + one + "]";
    case OptionCount::Repeated: return "[" + one + " ...]";
    case OptionCount::Required: return one + " [" + one + " ...]";
  }
  return one;
}

// Both fits either mode, Batch only --batch, and any other use only the window.
bool inMode(const CliOption& o, bool batch) {
  return o.use == OptionUse::Both || (o.use == OptionUse::Batch) == batch;
}

// rfind from position 0 can match only at the start, so this is a prefix test that never scans the
// rest.
bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

CommandLine::CommandLine(CliProgram program, std::vector<CliOption> options)
    : program_(std::move(program)), options_(std::move(options)) {
  options_.insert(options_.begin(), {.name = "batch", .help = "press the buttons without a window or a display"});
  options_.push_back({.name = "help", .help = "print this help and exit", .use = OptionUse::Both});
  options_.push_back(
      {.name = "version", .help = "print the program's name and version and exit", .use = OptionUse::Both});
}

const CliOption* CommandLine::find(const std::string& name) const {
  // Qt registers "h" as a second name of help, so it is mapped back here; nullptr for a name not
  // in options_.
  const std::string canonical = name == "h" ? "help" : name;
  for (const CliOption& o : options_)
    if (canonical == o.name) return &o;
  return nullptr;
}

// Returns the exit status when the program must stop: 2 after a usage error (reason and help on
// err), 0 after the help or the version; nothing to go on. Help is checked before version.
std::optional<int> CommandLine::parse(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  err_ = err;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  const std::optional<std::string> reason = check(args);
  if (reason) return usageError(*reason);
  if (isSet("help")) {
    std::fputs(helpText().c_str(), out);
    return 0;
  }
  if (isSet("version")) {
    std::fputs(versionText().c_str(), out);
    return 0;
  }
  return std::nullopt;
}

// The cause of a usage error, or nothing. Fills given_.
std::optional<std::string> CommandLine::check(const std::vector<std::string>& args) {
  QCommandLineParser parser;
  // So "-ab" is read as "-a -b" rather than as a long option.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  for (const CliOption& o : options_) {
    QStringList names{QString::fromLatin1(o.name)};
    if (std::string(o.name) == "help") names.prepend(QStringLiteral("h"));
    QCommandLineOption option(names, QString::fromUtf8(o.help));
    if (o.value) option.setValueName(QString::fromLatin1(o.value));
    parser.addOption(option);
  }
  QStringList list{QString::fromLatin1(program_.name)};
  for (size_t i = 0; i < args.size(); ++i) {
    list << toQt(args[i]);
    // An option of two values: the next two arguments, unless they are
    // options, go to Qt as one value.
    const CliOption* o = startsWith(args[i], "--") ? find(args[i].substr(2)) : nullptr;
    // For example "--pos 3 4" goes to Qt as "--pos" and "3 4". Both values must exist and neither
    // may start with "--"; the "--pos=..." spelling is not joined.
    if (o && o->pair && i + 2 < args.size() && !startsWith(args[i + 1], "--") && !startsWith(args[i + 2], "--")) {
      list << toQt(args[i + 1] + " " + args[i + 2]);
      i += 2;
    }
  }

  if (!parser.parse(list)) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
      // Qt gives the name without its dashes; a one-letter name is shown as "-x" unless the
      // arguments held "--x" or "--x=...".
      const std::string name = fromQt(unknown.front());
      // Spelled as given: "--x" and "-x" are both possible for a one-letter name.
      std::string shown = name.size() == 1 ? "-" : "--";
      shown += name;
      for (const std::string& a : args)
        if (a == "--" + name || startsWith(a, "--" + name + "=")) shown = "--" + name;
      return "unknown option '" + shown + "'";
    }
    for (const std::string& a : args) {
      const size_t eq = a.find('=');
      if (!startsWith(a, "--") || eq == std::string::npos) continue;
      const CliOption* o = find(a.substr(2, eq - 2));
      // For example "--fast=1" for an option declared without a value.
      if (o && !o->value) return spelled(*o) + " takes no value";
    }
    // Qt's other refusal: the last argument is an option that lacks its value.
    if (!args.empty()) {
      std::string last = args.back();
      // Leading dashes stripped: "--altitude" becomes "altitude", looked up like a name.
      last.erase(0, last.find_first_not_of('-'));
      if (const CliOption* o = find(last); o && o->value) return spelled(*o) + " " + o->missing;
    }
    return fromQt(parser.errorText());
  }

  // The options as given, in order, each with its value.
  given_.clear();
  std::map<std::string, int> seen;
  for (const QString& n : parser.optionNames()) {
    const CliOption* o = find(fromQt(n));
    if (!o) continue;
    // k counts earlier occurrences of this option, so the k-th occurrence takes the k-th value:
    // "--track a --track b" gives "a" then "b".
    const int k = seen[o->name]++;
    std::string v;
    if (o->value) {
      const QStringList vs = parser.values(QString::fromLatin1(o->name));
      if (k < vs.size()) v = fromQt(vs[k]);
    }
    given_.emplace_back(o->name, v);
  }

  // A value that is itself an option means the value was left out ("--altitude
  // --fast"): Qt's parser would take the next argument whatever it is.
  for (const auto& [name, v] : given_) {
    // Safe to dereference: given_ holds only names that find() returned.
    const CliOption& o = *find(name);
    if (o.value && startsWith(v, "--")) return spelled(o) + " " + o.missing;
  }
  // With --help or --version the remaining rules are skipped, so neither needs a complete command
  // line.
  if (isSet("help") || isSet("version")) return std::nullopt;
  if (!parser.positionalArguments().isEmpty())
    return "unexpected argument '" + fromQt(parser.positionalArguments().front()) + "'";
  std::map<std::string, int> count;
  for (const auto& [name, v] : given_) {
    const CliOption& o = *find(name);
    // The count reaches 2 only once per name, so the error names the second occurrence.
    if (++count[name] == 2 && o.count == OptionCount::Once) return spelled(o) + " given twice";
  }
  const bool batchMode = batch();
  for (const auto& [name, v] : given_) {
    const CliOption& o = *find(name);
    if (!inMode(o, batchMode))
      return spelled(o) + (batchMode ? " is for the window, not --batch" : " needs --batch");
  }
  for (const CliOption& o : options_)
    if (o.count == OptionCount::Required && inMode(o, batchMode) && !isSet(o.name) && !(o.unless && isSet(o.unless)))
      return "no " + spelled(o) + " given";
  return std::nullopt;
}

bool CommandLine::isSet(const std::string& name) const {
  return std::any_of(given_.begin(), given_.end(), [&](const auto& g) { return g.first == name; });
}

// The first occurrence only; an option given without a value yields an empty string.
std::optional<std::string> CommandLine::value(const std::string& name) const {
  for (const auto& [n, v] : given_)
    if (n == name) return v;
  return std::nullopt;
}

std::vector<std::string> CommandLine::values(const std::string& name) const {
  std::vector<std::string> out;
  for (const auto& [n, v] : given_)
    if (n == name) out.push_back(v);
  return out;
}

int CommandLine::usageError(const std::string& reason) const {
  std::fprintf(err_, "%s: %s\n%s", program_.name, reason.c_str(), helpText().c_str());
  return 2;
}

int CommandLine::cannotStart(const std::string& reason) const {
  std::fprintf(err_, "%s: %s\n", program_.name, reason.c_str());
  return 2;
}

std::string CommandLine::helpText() const {
  const std::string name = program_.name;
  std::string text;

  // The two starts, each with the options of its mode.
  const auto synopsis = [&](const std::string& lead, bool batchMode) {
    // A continuation line starts with lead-width spaces and then " item", so its items line up
    // with the first one: after "usage: nav" (10 characters) it starts with 10 spaces.
    const std::string indent(lead.size() + 1, ' ');
    std::string line = lead;
    const auto add = [&](const std::string& item) {
      // A line is broken only when it already holds an item, so one item longer than kWidth still
      // goes on a line by itself.
      if (line.size() + 1 + item.size() > kWidth && line.size() > indent.size()) {
        text += line + "\n";
        line = indent.substr(0, indent.size() - 1);
      }
      line += " " + item;
    };
    for (const CliOption& o : options_) {
      const std::string n = o.name;
      // Required options are skipped here and added by the next loop, so they end the synopsis.
      if (n == "batch" || n == "help" || n == "version" || o.count == OptionCount::Required) continue;
      if (inMode(o, batchMode)) add(synopsisItem(o));
    }
    for (const CliOption& o : options_)
      if (o.count == OptionCount::Required && inMode(o, batchMode)) add(synopsisItem(o));
    text += line + "\n";
  };
  synopsis("usage: " + name, false);
  text += "         " + std::string(program_.windowWhat) + "\n";
  synopsis("       " + name + " --batch", true);
  text += "         " + std::string(program_.batchWhat) + "\n";
  text += "       " + name + " -h | --help | --version\n";

  // One line per option.
  text += "\noptions:\n";
  std::vector<std::string> left;
  size_t width = 0;
  for (const CliOption& o : options_) {
    // help also shows its short name: "-h, --help".
    left.push_back((std::string(o.name) == "help" ? "-h, " : "") + withValue(o));
    width = std::max(width, left.back().size());
  }
  for (size_t i = 0; i < options_.size(); ++i) {
    // Pads each left column to the widest plus two spaces: a width of 20 and an entry of 12 give
    // 10 spaces.
    text += "  " + left[i] + std::string(width - left[i].size() + 2, ' ') + options_[i].help + "\n";
  }
  if (!program_.notes.empty()) text += "\n" + program_.notes;
  return text;
}

std::string CommandLine::versionText() const {
  std::string text = std::string(program_.name) + " " + kNavVersion;
  if (*kNavGitDescription) text += std::string(" (") + kNavGitDescription + ")";
  return text + "\n";
}

std::string versionTag() {
  std::string tag = kNavVersion;
  // Version and description joined by "+" rather than shown in parentheses as in versionText().
  if (*kNavGitDescription) tag += std::string("+") + kNavGitDescription;
  return tag;
}

bool hasPngExtension(const std::string& name) {
  // At least one character must come before the extension, compared without case: "A.PNG" is
  // accepted, ".png" alone refused.
  if (name.size() <= 4) return false;
  std::string ext = name.substr(name.size() - 4);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

std::optional<std::string> readSnapshot(const CommandLine& cl, std::optional<std::string>& snapshot) {
  // snapshot keeps the given value even when it is refused; the caller must check the returned
  // reason.
  snapshot = cl.value("snapshot");
  if (snapshot && !hasPngExtension(*snapshot)) return "the snapshot must be a .png file: '" + *snapshot + "'";
  return std::nullopt;
}

}  // namespace nav
