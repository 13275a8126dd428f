#pragma once
// The campaign's summary: the cases' rows gathered in case order into
// summary.csv (the same bytes whatever engine flew them), its figures for the
// terminal, and the gate's verdict.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "navsim/campaign/campaign.h"
#include "navsim/campaign/campaigncase.h"

namespace navsim {

// One row of summary.csv, its fields by column name.
struct SummaryRow {
  std::map<std::string, std::string> field;
  const std::string& operator[](const std::string& name) const;
  // The field as a number; empty when it is not one.
  std::optional<double> number(const std::string& name) const;
};

// Splits one CSV line (quotes as written by summaryRow).
std::vector<std::string> splitCsv(const std::string& line);

// The row of a case that left none: it crashed (the tail of its standard
// error) or ran out of time.
std::string missingRow(const Campaign& c, const Case& k, Outcome outcome, const std::string& message);

// Reads summary.csv's text; its rows in order.
std::vector<SummaryRow> readSummary(const std::string& text);

struct CampaignTotals {
  int cases = 0, passed = 0, failed = 0, invalid = 0, notFlown = 0;
  std::map<std::string, int> outcomes;  // by outcome name
  double passRate = 0;                  // passed / (passed + failed); 0 when no case is valid
  bool gatePassed = false;
};
CampaignTotals totalsOf(const std::vector<SummaryRow>& rows, const Gate& gate);

// The p-th percentile (0..100) of `v`, linear between the nearest ranks;
// NaN for no values.
double percentile(std::vector<double> v, double p);

// The words of the summary paragraph: English on the terminal, French in
// the report's picture, as the windows speak.
struct SummaryWords {
  const char* cases;  // "cases:" after the count
  // After a count: the form for one, then for more.
  const char *passed[2], *failed[2], *invalid[2], *notFlown[2];
  const char* colon;
  const char* passRate;  // before the rate, after ". "
  const char* gate;
  const char *passes, *fails;  // "the campaign passes" / "fails"
  const char* median;
  const char* measures[3];  // the end distance, the oxidiser and fuel left
  char decimal;
};
extern const SummaryWords kSummaryEnglish;
extern const SummaryWords kSummaryFrench;

// One paragraph: counts per outcome, pass rate, the gate, and the 5th, 50th
// and 95th percentiles of the end distance and of the oxidiser and fuel left.
std::string summaryParagraph(const std::vector<SummaryRow>& rows, const CampaignTotals& t, const Gate& gate,
                             const SummaryWords& words = kSummaryEnglish);

}  // namespace navsim
