/*
 * Turns summary.csv text back into rows keyed by column name, using a quote-aware line splitter
 * and taking the first non-empty line as the header. totalsOf counts each row's "result" verdict
 * and decides the gate. summaryParagraph then writes those totals, plus the 5th, 50th and 95th
 * percentiles of three numeric columns, as one paragraph in the given words. missingRow builds the
 * row of a case that left none by passing summaryRow a result that holds only the outcome and the
 * message.
 */
#include "navsim/campaign/campaignsummary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace navsim {

const std::string& SummaryRow::operator[](const std::string& name) const {
  // Static, so the reference returned for an absent column outlives the call.
  static const std::string none;
  const auto it = field.find(name);
  return it == field.end() ? none : it->second;
}

std::optional<double> SummaryRow::number(const std::string& name) const {
  const std::string& s = (*this)[name];
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole field must parse: "12.5m", " 3" and "" all give nullopt.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

std::vector<std::string> splitCsv(const std::string& line) {
  // Starts with one empty field, so an empty line yields one field and a trailing comma yields an
  // empty last field; for example, a,"b,""c" splits into a and b,"c.
  std::vector<std::string> out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted) {
      // A doubled quote inside quotes is one literal quote; the second quote is skipped.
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
    // The first non-empty line names the columns; blank lines never count as rows.
    if (names.empty()) {
      names = f;
      continue;
    }
    SummaryRow row;
    // A short line leaves its missing columns absent, so they read as empty; fields beyond the
    // header are dropped.
    for (size_t i = 0; i < names.size() && i < f.size(); ++i) row.field[names[i]] = f[i];
    rows.push_back(std::move(row));
  }
  return rows;
}

CampaignTotals totalsOf(const std::vector<SummaryRow>& rows, const Gate& gate) {
  CampaignTotals t;
  for (const SummaryRow& r : rows) {
    ++t.cases;
    // A row with no outcome column is counted under the empty name.
    ++t.outcomes[r["outcome"]];
    const std::string& verdict = r["result"];
    // Any other verdict, including an empty one, counts as failed.
    if (verdict == "pass") ++t.passed;
    else if (verdict == "invalid") ++t.invalid;
    else if (verdict == "not_flown") ++t.notFlown;
    else ++t.failed;
  }
  // Invalid and unflown cases are left out of the rate: 8 passed, 2 failed and 3 invalid give 0.8.
  // With no valid case, the gate fails even when passShare is 0.
  const int valid = t.passed + t.failed;
  t.passRate = valid ? static_cast<double>(t.passed) / valid : 0;
  t.gatePassed = valid > 0 && t.passRate >= gate.passShare;
  return t;
}

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return std::numeric_limits<double>::quiet_NaN();
  std::sort(v.begin(), v.end());
  // The rank is interpolated linearly: for 5 values at p=95, at=3.8, so the result is
  // v[3]+0.8*(v[4]-v[3]); at p=100, hi is clamped to the last index.
  const double at = p / 100 * static_cast<double>(v.size() - 1);
  const size_t lo = static_cast<size_t>(std::floor(at));
  const size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

const SummaryWords kSummaryEnglish = {" cases: ",
                                      {" passed", " passed"},
                                      {" failed", " failed"},
                                      {" invalid", " invalid"},
                                      {" not flown", " not flown"},
                                      ": ",
                                      "Pass rate",
                                      "gate",
                                      "the campaign passes",
                                      "the campaign fails",
                                      "median",
                                      {"distance from the base (m)", "oxidiser left (kg)", "fuel left (kg)"},
                                      '.'};
const SummaryWords kSummaryFrench = {" cas : ",
                                     {" réussi", " réussis"},
                                     {" échoué", " échoués"},
                                     {" invalide", " invalides"},
                                     {" non volé", " non volés"},
                                     " : ",
                                     "Taux de réussite",
                                     "seuil",
                                     "la campagne passe",
                                     "la campagne échoue",
                                     "médiane",
                                     {"distance à la base (m)", "comburant restant (kg)", "carburant restant (kg)"},
                                     ','};

std::string summaryParagraph(const std::vector<SummaryRow>& rows, const CampaignTotals& t, const Gate& gate,
                             const SummaryWords& w) {
  // Prints one decimal place, then replaces the point with the words' decimal mark, so 12.5
  // becomes "12,5" in French.
  const auto number = [&w](double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    std::string text = buf;
    for (char& c : text)
      if (c == '.') c = w.decimal;
    return text;
  };
  // Uses the singular form for 0 and 1 and the plural from 2 on.
  const auto count = [](int n, const char* const (&word)[2]) { return std::to_string(n) + word[n > 1 ? 1 : 0]; };
  std::string s = std::to_string(t.cases) + w.cases + count(t.passed, w.passed) + ", " + count(t.failed, w.failed) +
                  ", " + count(t.invalid, w.invalid) +
                  (t.notFlown ? ", " + count(t.notFlown, w.notFlown) : std::string()) + " (";
  bool first = true;
  // Outcomes are listed in the map's key order, not in case order.
  for (const auto& [name, n] : t.outcomes) {
    s += (first ? "" : ", ") + name + " " + std::to_string(n);
    first = false;
  }
  s += std::string("). ") + w.passRate + " " + number(t.passRate * 100) + " %, " + w.gate + " " +
       number(gate.passShare * 100) + " %" + w.colon + (t.gatePassed ? w.passes : w.fails) + ".";
  const char* columns[] = {"base_distance_m", "oxidiser_kg", "fuel_kg"};
  for (int m = 0; m < 3; ++m) {
    std::vector<double> v;
    for (const SummaryRow& r : rows)
      if (const std::optional<double> x = r.number(columns[m])) v.push_back(*x);
    // A measure that no row holds as a number is left out of the paragraph.
    if (v.empty()) continue;
    s += std::string(" ") + w.measures[m] + w.colon + "5 % " + number(percentile(v, 5)) + ", " + w.median + " " +
         number(percentile(v, 50)) + ", 95 % " + number(percentile(v, 95)) + ".";
  }
  return s + "\n";
}

}  // namespace navsim
