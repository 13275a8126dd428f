#include "navsim/campaign/campaignsummary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace navsim {

const std::string& SummaryRow::operator[](const std::string& name) const {
  static const std::string none;
  const auto it = field.find(name);
  return it == field.end() ? none : it->second;
}

std::optional<double> SummaryRow::number(const std::string& name) const {
  const std::string& s = (*this)[name];
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<std::string> splitCsv(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
      else if (c == '"') quoted = false;
      else out.back() += c;
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      out.emplace_back();
    } else if (c != '\r' && c != '\n') {
      out.back() += c;
    }
  }
  return out;
}

std::string missingRow(const Campaign& c, const Case& k, Outcome outcome, const std::string& message) {
  CaseResult r;
  r.outcome = outcome;
  r.message = message;
  return summaryRow(c, k, r);
}

std::vector<SummaryRow> readSummary(const std::string& text) {
  std::vector<SummaryRow> rows;
  std::istringstream in(text);
  std::string line;
  std::vector<std::string> names;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    std::vector<std::string> f = splitCsv(line);
    if (names.empty()) {
      names = f;
      continue;
    }
    SummaryRow row;
    for (size_t i = 0; i < names.size() && i < f.size(); ++i) row.field[names[i]] = f[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

CampaignTotals totalsOf(const std::vector<SummaryRow>& rows, const Gate& gate) {
  CampaignTotals t;
  for (const SummaryRow& r : rows) {
    ++t.cases;
    ++t.outcomes[r["outcome"]];
    const std::string& verdict = r["result"];
    if (verdict == "pass") ++t.passed;
    else if (verdict == "invalid") ++t.invalid;
    else if (verdict == "not_flown") ++t.notFlown;
    else ++t.failed;
  }
  const int valid = t.passed + t.failed;
  t.passRate = valid ? static_cast<double>(t.passed) / valid : 0;
  t.gatePassed = valid > 0 && t.passRate >= gate.passShare;
  return t;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(v.begin(), v.end());
  const double at = p / 100 * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at));
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

std::string summaryParagraph(const std::vector<SummaryRow>& rows, const CampaignTotals& t, const Gate& gate) {
  char buf[256];
  std::string s = std::to_string(t.cases) + " cases: " + std::to_string(t.passed) + " passed, " +
                  std::to_string(t.failed) + " failed, " + std::to_string(t.invalid) + " invalid" +
                  (t.notFlown ? ", " + std::to_string(t.notFlown) + " not flown" : std::string()) + " (";
  bool first = true;
  for (const auto& [name, n] : t.outcomes) {
    s += (first ? "" : ", ") + name + " " + std::to_string(n);
    first = false;
  }
  std::snprintf(buf, sizeof buf, "). Pass rate %.1f %%, %s %.1f %%: the campaign %s.", t.passRate * 100,
                "gate", gate.passShare * 100, t.gatePassed ? "passes" : "fails");
  s += buf;
  const std::pair<const char*, const char*> measures[] = {
      {"base_distance_m", "distance from the base (m)"}, {"oxidiser_kg", "oxidiser left (kg)"},
      {"fuel_kg", "fuel left (kg)"}};
  for (const auto& [column, what] : measures) {
    std::vector<double> v;
    for (const SummaryRow& r : rows)
      if (const std::optional<double> x = r.number(column)) v.push_back(*x);
    if (v.empty()) continue;
    std::snprintf(buf, sizeof buf, " %s: 5 %% %.1f, median %.1f, 95 %% %.1f.", what, percentile(v, 5),
                  percentile(v, 50), percentile(v, 95));
    s += buf;
  }
  return s + "\n";
}

}  // namespace navsim
