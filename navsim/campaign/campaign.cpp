/*
 * Reads a campaign written in TOML into a Campaign, checking every field and stopping at the first
 * mistake. A mistake is thrown as a Mistake holding the line, the field path and the expected
 * form, and parseCampaign turns it into an error string. Cases are not stored: caseCount
 * multiplies the condition sets (grid points plus draws) by the plans and cursors, and caseAt
 * rebuilds any 1-based case from its number alone. A grid point comes from mixed-radix decoding of
 * its index, and a draw from a SplitMix64 stream seeded by the campaign seed and the draw number,
 * so case n is the same whether it is built alone or inside expandCases.
 */
#include "navsim/campaign/campaign.h"

#include "common/filebytes.h"
#include "common/printable.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <toml++/toml.h>

namespace navsim {

namespace {

// The most cases a campaign may expand into.
constexpr size_t kMaxCases = 1000000;

// A mistake in the file: where and what was expected.
struct Mistake {
  std::string text;
};

// Never returns. The throw unwinds out of read() to the catch in parseCampaign, which copies the
// text into the caller's error string.
[[noreturn]] void fail(const toml::node* at, std::string_view field, const std::string& expected) {
  const unsigned line = at ? at->source().begin.line : 0;
  throw Mistake{std::to_string(line) + ": " + std::string(field) + ": " + expected};
}

// Gives the condition's index into the eight-slot arrays (base, baseAt, inGrid, inDraws), or -1
// for an unknown name.
int conditionIndex(std::string_view name) {
  for (size_t i = 0; i < kConditionNames.size(); ++i)
    if (name == kConditionNames[i]) return static_cast<int>(i);
  return -1;
}

std::string conditionList() {
  std::string s;
  for (const char* n : kConditionNames) s += std::string(s.empty() ? "" : ", ") + n;
  return s;
}

// A finite number (an integer or a float).
double number(const toml::node& n, std::string_view field) {
  if (!n.is_number()) fail(&n, field, "a number");
  // Integer nodes are read as int64 and converted, so both 3 and 3.0 are accepted.
  const double v = n.is_integer() ? static_cast<double>(*n.value<int64_t>()) : *n.value<double>();
  // TOML allows nan and inf as floats; both are refused here.
  if (!std::isfinite(v)) fail(&n, field, "a finite number");
  return v;
}

const toml::table& table(const toml::node& n, std::string_view field) {
  if (!n.is_table()) fail(&n, field, "a table");
  return *n.as_table();
}

const toml::array& array(const toml::node& n, std::string_view field) {
  if (!n.is_array()) fail(&n, field, "a list");
  return *n.as_array();
}

std::string text(const toml::node& n, std::string_view field) {
  if (!n.is_string()) fail(&n, field, "a text in quotes");
  return *n.value<std::string>();
}

// Every key of `t` must be one of `known`.
void onlyKeys(const toml::table& t, std::string_view where, std::initializer_list<std::string_view> known) {
  // The message lists every allowed key. The field path is "where.key", or just the key at the
  // root, where `where` is empty.
  for (const auto& [key, node] : t) {
    bool ok = false;
    for (std::string_view k : known) ok = ok || key.str() == k;
    if (!ok) {
      std::string list;
      for (std::string_view k : known) list += std::string(list.empty() ? "" : ", ") + std::string(k);
      fail(&node, std::string(where) + std::string(where.empty() ? "" : ".") + std::string(key.str()),
           "one of " + list);
    }
  }
}

// An empty list is always refused. Empty strings pass only when emptyAllowed is set, which read()
// uses for cursors.
std::vector<std::string> texts(const toml::node& n, std::string_view field, bool emptyAllowed) {
  std::vector<std::string> out;
  for (const toml::node& e : array(n, field)) {
    out.push_back(text(e, field));
    if (!emptyAllowed && out.back().empty()) fail(&e, field, "a file name");
  }
  if (out.empty()) fail(&n, field, "at least one file name");
  return out;
}

std::vector<double> gridValues(const toml::node& n, const std::string& field) {
  std::vector<double> v;
  if (n.is_array()) {
    for (const toml::node& e : *n.as_array()) v.push_back(number(e, field));
    if (v.empty()) fail(&n, field, "at least one value");
    return v;
  }
  if (!n.is_table()) fail(&n, field, "a list of values or { from = A, to = B, step = S }");
  const toml::table& t = *n.as_table();
  onlyKeys(t, field, {"from", "to", "step"});
  for (const char* k : {"from", "to", "step"})
    if (!t.contains(k)) fail(&n, field + "." + k, "a number");
  const double from = number(*t.get("from"), field + ".from");
  const double to = number(*t.get("to"), field + ".to");
  const double step = number(*t.get("step"), field + ".step");
  if (!(step > 0)) fail(t.get("step"), field + ".step", "a number above 0");
  if (to < from) fail(t.get("to"), field + ".to", "a number not below from");
  // The 1e-9 keeps rounding from dropping the last value: from 0 to 0.3 step 0.1 gives
  // 2.9999999999999996, which becomes floor(3.0000000009) + 1 = 4 values, 0, 0.1, 0.2, 0.3.
  const double count = std::floor((to - from) / step + 1e-9) + 1;
  // Checked before any value is pushed, so a tiny step fails here instead of building a huge
  // vector.
  if (!(count <= static_cast<double>(kMaxCases))) fail(&n, field, "at most 1000000 values");
  // Each value is computed from i rather than by adding step repeatedly, so errors do not pile up
  // along the range.
  for (int i = 0; i < static_cast<int>(count); ++i) v.push_back(from + i * step);
  return v;
}

// With no min or max, a normal draw is bounded at six deviations: normal = [10, 2] gives min -2
// and max 22. A uniform draw is bounded by its own LOW and HIGH.
Draw readDraw(const toml::node& n, const std::string& field, int condition) {
  const toml::table& t = table(n, field);
  onlyKeys(t, field, {"uniform", "normal", "min", "max"});
  Draw d;
  d.condition = condition;
  d.normal = t.contains("normal");
  // The equality is true both when both kinds are given and when neither is, so exactly one must
  // appear.
  if (d.normal == t.contains("uniform")) fail(&n, field, "either uniform = [LOW, HIGH] or normal = [MEAN, SD]");
  const char* kind = d.normal ? "normal" : "uniform";
  const toml::array& pair = array(*t.get(kind), field + "." + kind);
  if (pair.size() != 2) fail(t.get(kind), field + "." + kind, "two numbers");
  d.a = number(*pair.get(0), field + "." + kind);
  d.b = number(*pair.get(1), field + "." + kind);
  if (!d.normal && !(d.b > d.a)) fail(t.get(kind), field + ".uniform", "LOW below HIGH");
  if (d.normal && !(d.b >= 0)) fail(t.get(kind), field + ".normal", "a standard deviation not below 0");
  if (!d.normal && (t.contains("min") || t.contains("max")))
    fail(&n, field, "min and max only with normal (uniform has its bounds)");
  d.min = t.contains("min") ? number(*t.get("min"), field + ".min") : d.normal ? d.a - 6 * d.b : d.a;
  d.max = t.contains("max") ? number(*t.get("max"), field + ".max") : d.normal ? d.a + 6 * d.b : d.b;
  // A normal draw lies within 6 standard deviations of its mean.
  if (d.normal && !(d.min <= d.max && d.min <= d.a + 6 * d.b && d.max >= d.a - 6 * d.b))
    fail(&n, field, "min and max around the mean, within 6 standard deviations");
  return d;
}

// Sections are read in a fixed order because later checks (needed conditions, total cases) use
// what the grid and random tables recorded.
Campaign read(const toml::table& root) {
  Campaign c;
  onlyKeys(root, "", {"seed", "time_limit", "case_timeout", "plans", "cursors", "end", "initial", "grid",
                      "random", "keep", "gate", "report"});
  if (const toml::node* n = root.get("seed")) {
    if (!n->is_integer() || *n->value<int64_t>() < 0) fail(n, "seed", "a whole number not below 0");
    c.seed = static_cast<uint64_t>(*n->value<int64_t>());
  }
  if (const toml::node* n = root.get("time_limit")) {
    c.timeLimit = number(*n, "time_limit");
    if (!(c.timeLimit > 0 && c.timeLimit <= 10800)) fail(n, "time_limit", "seconds above 0, at most 10800");
  }
  if (const toml::node* n = root.get("case_timeout")) {
    c.caseTimeout = number(*n, "case_timeout");
    if (!(c.caseTimeout >= 1 && c.caseTimeout <= 86400)) fail(n, "case_timeout", "seconds from 1 to 86400");
  }
  const toml::node* plans = root.get("plans");
  if (!plans) fail(&root, "plans", "a list of plan files (Table1.txt format)");
  c.plans = texts(*plans, "plans", false);
  // With no cursors key, one empty cursor keeps the case count's cursor factor at 1.
  c.cursors = {""};
  if (const toml::node* n = root.get("cursors")) c.cursors = texts(*n, "cursors", true);

  if (const toml::node* n = root.get("end")) {
    const toml::table& t = table(*n, "end");
    onlyKeys(t, "end", {"on_ground_for"});
    if (const toml::node* g = t.get("on_ground_for")) {
      c.groundFor = number(*g, "end.on_ground_for");
      if (!(*c.groundFor >= 0)) fail(g, "end.on_ground_for", "seconds not below 0");
    }
  }

  // Records which conditions [initial] set, so the check below can point at what is missing.
  std::array<const toml::node*, 8> baseAt{};
  if (const toml::node* n = root.get("initial")) {
    const toml::table& t = table(*n, "initial");
    for (const auto& [key, node] : t) {
      const int i = conditionIndex(key.str());
      if (i < 0) fail(&node, "initial." + std::string(key.str()), "one of " + conditionList());
      // Stored as shortest text, the same form that grid and draw values take later.
      c.base[i] = shortest(number(node, "initial." + std::string(key.str())));
      baseAt[i] = &node;
    }
  }
  std::array<bool, 8> inGrid{}, inDraws{};
  if (const toml::node* n = root.get("grid")) {
    const toml::table& t = table(*n, "grid");
    double points = 1;
    for (const auto& [key, node] : t) {
      const std::string field = "grid." + std::string(key.str());
      const int i = conditionIndex(key.str());
      if (i < 0) fail(&node, field, "one of " + conditionList());
      c.grid.emplace_back(i, gridValues(node, field));
      inGrid[i] = true;
      // The product is kept in a double and checked after each condition, so it is refused before
      // any size_t product could overflow.
      points *= static_cast<double>(c.grid.back().second.size());
      if (points > kMaxCases) fail(&node, field, "a grid of at most 1000000 points");
    }
    if (c.grid.empty()) fail(n, "grid", "at least one condition");
  }
  if (const toml::node* n = root.get("random")) {
    const toml::table& t = table(*n, "random");
    const toml::node* count = t.get("count");
    // A missing count makes the error point at the [random] table itself.
    if (!count || !count->is_integer() || *count->value<int64_t>() < 1 ||
        *count->value<int64_t>() > static_cast<int64_t>(kMaxCases))
      fail(count ? count : n, "random.count", "a whole number of draws from 1 to 1000000");
    c.draws = static_cast<int>(*count->value<int64_t>());
    for (const auto& [key, node] : t) {
      if (key.str() == "count") continue;
      const std::string field = "random." + std::string(key.str());
      const int i = conditionIndex(key.str());
      if (i < 0) fail(&node, field, "count or one of " + conditionList());
      c.random.push_back(readDraw(node, field, i));
      inDraws[i] = true;
    }
    if (c.random.empty()) fail(n, "random", "at least one condition to draw");
  }
  if (c.grid.empty() && c.draws == 0) fail(&root, "grid", "a [grid] or a [random] table (or both)");
  // Every case needs all eight conditions.
  for (int i = 0; i < 8; ++i) {
    // A case takes every condition that its own grid point or draw does not set from base. A
    // condition set only by the grid therefore still needs an [initial] value once there are
    // draws, and likewise the other way round.
    const bool needed = (!c.grid.empty() && !inGrid[i]) || (c.draws > 0 && !inDraws[i]);
    if (needed && !baseAt[i])
      fail(root.get("initial") ? root.get("initial") : &root, std::string("initial.") + kConditionNames[i],
           "a number (the condition is not set by every case's grid or draw)");
  }
  // For example, a 3×4 grid gives 12 points; adding 100 draws gives 112 sets, and with 2 plans and
  // 3 cursors that makes 672 cases.
  const double perCondition =
      (c.grid.empty() ? 0.0 : [&] {
        double p = 1;
        for (const auto& g : c.grid) p *= static_cast<double>(g.second.size());
        return p;
      }()) + c.draws;
  if (perCondition * static_cast<double>(c.plans.size()) * static_cast<double>(c.cursors.size()) > kMaxCases)
    fail(root.get("plans") ? root.get("plans") : &root, "plans", "at most 1000000 cases in all");

  if (const toml::node* n = root.get("keep")) {
    const toml::table& t = table(*n, "keep");
    onlyKeys(t, "keep", {"outputs"});
    if (const toml::node* o = t.get("outputs")) {
      static const std::pair<const char*, Keep> kinds[] = {
          {"telemetry", Keep::Telemetry}, {"track", Keep::Track}, {"plot", Keep::Plot},
          {"engines", Keep::Engines},     {"log", Keep::Log},     {"console", Keep::Console}};
      for (const toml::node& e : array(*o, "keep.outputs")) {
        const std::string k = text(e, "keep.outputs");
        bool found = false;
        for (const auto& [name, flag] : kinds)
          if (k == name) c.keep |= static_cast<unsigned>(flag), found = true;
        if (!found) fail(&e, "keep.outputs", "telemetry, track, plot, engines, log or console");
      }
    }
  }

  if (const toml::node* n = root.get("gate")) {
    const toml::table& t = table(*n, "gate");
    onlyKeys(t, "gate", {"on_ground", "max_base_distance", "max_waypoint_distance", "min_oxidiser", "min_fuel",
                         "max_altitude", "max_touchdown_speed", "pass_share"});
    Gate& g = c.gate;
    if (const toml::node* v = t.get("on_ground")) {
      if (!v->is_boolean()) fail(v, "gate.on_ground", "true or false");
      g.onGround = *v->value<bool>();
    }
    // Pointers to members let one loop fill each optional limit, which is set only when its key is
    // present. None of these limits has a range check.
    const std::pair<const char*, std::optional<double> Gate::*> limits[] = {
        {"max_base_distance", &Gate::maxBaseDistance}, {"max_waypoint_distance", &Gate::maxWaypointDistance},
        {"min_oxidiser", &Gate::minOxidiser},           {"min_fuel", &Gate::minFuel},
        {"max_altitude", &Gate::maxAltitude},           {"max_touchdown_speed", &Gate::maxTouchdownSpeed}};
    for (const auto& [key, field] : limits)
      if (const toml::node* v = t.get(key)) g.*field = number(*v, std::string("gate.") + key);
    if (const toml::node* v = t.get("pass_share")) {
      g.passShare = number(*v, "gate.pass_share");
      if (!(g.passShare >= 0 && g.passShare <= 1)) fail(v, "gate.pass_share", "a share from 0 to 1");
    }
  }

  if (const toml::node* n = root.get("report")) {
    const toml::table& t = table(*n, "report");
    onlyKeys(t, "report", {"axes"});
    if (const toml::node* a = t.get("axes")) {
      const toml::array& list = array(*a, "report.axes");
      if (list.size() != 2) fail(a, "report.axes", "two condition names");
      for (int k = 0; k < 2; ++k) {
        const int i = conditionIndex(text(*list.get(k), "report.axes"));
        if (i < 0) fail(list.get(k), "report.axes", "one of " + conditionList());
        c.reportAxes[k] = i;
      }
    }
  }
  return c;
}

}  // namespace

uint64_t SplitMix64::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Scales the top 53 bits by 2^-53, giving a value in [0, 1) that a double holds exactly.
double SplitMix64::uniform() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

// Twelve uniforms each have variance 1/12, so their sum minus 6 has mean 0 and variance 1. The
// result always lies in [-6, 6), which matches the six-deviation bounds in readDraw.
double SplitMix64::normal() {
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum = sum + uniform();
  return sum - 6;
}

// Produces the shortest text that reads back as the same double. If to_chars fails, the result is
// empty.
std::string shortest(double v) {
  if (v == 0) v = 0;  // no "-0"
  char buf[32];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// folder is the absolute parent of path; resolveInput joins relative plan and cursor names onto
// it.
std::optional<Campaign> parseCampaign(std::string_view text, const std::string& path, std::string& error) {
  try {
    toml::table root = toml::parse(text, path);
    Campaign c = read(root);
    c.path = path;
    std::error_code ec;
    c.folder = std::filesystem::absolute(path, ec).parent_path().string();
    return c;
  } catch (const toml::parse_error& e) {
    // Formatted like a Mistake's text, so callers get one "line: description" form for both kinds
    // of error.
    error = std::to_string(e.source().begin.line) + ": " + std::string(e.description());
  } catch (const Mistake& m) {
    error = m.text;
  }
  return std::nullopt;
}

std::optional<Campaign> loadCampaign(const std::string& path, std::string& error) {
  // A folder, or a pipe that would wait for a writer, is refused by name.
  const nav::FileBytes text = nav::readWholeFile(path);
  if (!text.ok()) {
    error = "cannot read the campaign file '" + nav::printable(path) + "'" +
            (text.error == EINVAL ? ": not a regular file" : "");
    return std::nullopt;
  }
  std::string reason;
  std::optional<Campaign> c = parseCampaign(text.bytes, path, reason);
  // Gives "path:line: field: expected" by joining the printable path to the reason.
  if (!c) error = nav::printable(path) + ":" + reason;
  return c;
}

namespace {

// The grid's points: the product of its value counts, 0 without a grid.
size_t gridPoints(const Campaign& c) {
  // 0 rather than 1 without a grid, so a campaign with only draws gets no grid cases.
  size_t points = c.grid.empty() ? 0 : 1;
  for (const auto& g : c.grid) points *= g.second.size();
  return points;
}

// The conditions of the grid's point `index` (the last condition varying fastest).
std::array<std::string, 8> gridConditions(const Campaign& c, size_t index) {
  std::array<std::string, 8> s = c.base;
  // Decoding runs from the last condition backwards. With A = [1, 2] and B = [10, 20, 30], index 4
  // gives B at 4 % 3 = 1, which is 20, and then A at (4 / 3) % 2 = 1, which is 2.
  for (size_t g = c.grid.size(); g-- > 0;) {
    const size_t n = c.grid[g].second.size();
    s[c.grid[g].first] = shortest(c.grid[g].second[index % n]);
    index /= n;
  }
  return s;
}

// The conditions of draw k: its own stream, so that a draw depends on its
// number alone.
std::array<std::string, 8> drawConditions(const Campaign& c, uint64_t k) {
  // Each draw gets its own generator seeded from the seed and k, so draw k does not depend on how
  // many draws came before it.
  SplitMix64 rng(c.seed + k * 0x9E3779B97F4A7C15ull);
  std::array<std::string, 8> s = c.base;
  for (const Draw& d : c.random) {
    double v;
    if (!d.normal) {
      // Lies in [a, b), since uniform() never returns 1.
      v = d.a + (d.b - d.a) * rng.uniform();
    } else {
      // Redrawn until within the bounds; the bounds overlap the six
      // deviations around the mean, and a draw that never lands falls
      // back to the nearest bound.
      int tries = 0;
      // Gives up after 1000 tries; the two lines that follow then clamp the last value into [min,
      // max].
      do v = d.a + d.b * rng.normal();
      while ((v < d.min || v > d.max) && ++tries < 1000);
      if (v < d.min) v = d.min;
      if (v > d.max) v = d.max;
    }
    s[d.condition] = shortest(v);
  }
  return s;
}

}  // namespace

std::string resolveInput(const Campaign& c, const std::string& file) {
  const std::filesystem::path p(file);
  return std::filesystem::absolute(p.is_absolute() ? p : std::filesystem::path(c.folder) / p).string();
}

size_t caseCount(const Campaign& c) {
  // The limit checks in read() keep this product at most 1000000.
  return (gridPoints(c) + static_cast<size_t>(c.draws)) * c.plans.size() * c.cursors.size();
}

// number is 1-based; 0 would wrap the index. Condition sets vary fastest, then cursors, then
// plans. With 112 sets, 2 plans and 3 cursors, case 250 has index 249, set 25 and run 2, which is
// plan 0 and cursor 2. Set 25 is past the 12 grid points, so it is draw 13.
Case caseAt(const Campaign& c, size_t number) {
  const size_t points = gridPoints(c);
  const size_t sets = points + static_cast<size_t>(c.draws);
  const size_t index = number - 1;
  const size_t set = index % sets;
  const size_t run = index / sets;  // the plan and cursor, the cursor varying fastest
  Case k;
  k.number = static_cast<int>(number);
  k.plan = c.plans[run / c.cursors.size()];
  k.cursor = c.cursors[run % c.cursors.size()];
  k.conditions = set < points ? gridConditions(c, set) : drawConditions(c, set - points);
  return k;
}

// Builds every case through caseAt, in number order.
std::vector<Case> expandCases(const Campaign& c) {
  std::vector<Case> cases;
  const size_t n = caseCount(c);
  cases.reserve(n);
  for (size_t i = 1; i <= n; ++i) cases.push_back(caseAt(c, i));
  return cases;
}

}  // namespace navsim
