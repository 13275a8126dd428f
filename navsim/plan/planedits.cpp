// The checks of a plan and of a typed cell, and the edits of a plan as plain
// functions. The plan files are read and written in planfile.cpp.

#include "navsim/plan/planfile.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "common/localereal.h"
#include "navsim/campaign/campaign.h"
#include "navsim/plan/planshared.h"

namespace navsim {

namespace {

// A number in a message, with the decimal separator `sep`.
std::string messageNumber(double v, char sep) { return withSeparator(shortest(v), '.', sep); }

std::optional<std::string> checkLeg(const PlanDocument& doc, int leg) {
  if (leg < 0 || leg >= static_cast<int>(doc.legs.size()))
    return "pas d'" + legName(leg) + " : le plan a " + std::to_string(doc.legs.size()) + " étapes";
  return std::nullopt;
}

}  // namespace

// ---- Checks ----

int flownLegCount(const PlanDocument& doc) {
  constexpr size_t kRowsLoaded = 8;
  int legs = 0;
  for (size_t i = 0; i < doc.legs.size() && i < kRowsLoaded; ++i) {
    const PlanLeg& leg = doc.legs[i];
    if (std::all_of(leg.value.begin(), leg.value.begin() + kPlanColumns, [](double v) { return v == 0; })) break;
    ++legs;
    if (leg.at(kPlanLegEnd) == static_cast<int>(LegEnd::Hold)) break;
  }
  return legs;
}

std::vector<PlanCheck> checkPlan(const PlanDocument& doc, char sep) {
  std::vector<PlanCheck> out;
  const int legs = static_cast<int>(doc.legs.size());
  if (legs == 0) out.push_back({-1, 0, false, "aucune étape : le véhicule reste au sol"});
  if (legs > kPlanRows)
    out.push_back({-1, 0, true, std::to_string(legs) + " étapes : un plan en a au plus " + std::to_string(kPlanRows)});
  // Where the flown plan ends, as the simulator counts its legs
  // (planLegCount): after the first hold leg, or before an all-zero one.
  int firstHold = -1, firstZero = -1;
  for (int i = 0; i < legs; ++i) {
    const PlanLeg& leg = doc.legs[i];
    const std::string name = legName(i);
    bool finite = true;
    for (int c = 1; c <= kPlanLineNumbers; ++c)
      if (!std::isfinite(leg.at(c))) {
        out.push_back({i, c, true, name + ", colonne " + std::to_string(c) + " : valeur non finie"});
        finite = false;
      }
    if (!finite) continue;
    // A leg never flown has only that said of it.
    if (i >= 8) {
      out.push_back({i, 0, false,
                     name + " : « plan de vol en txt » ne charge que les 8 premières lignes : elle ne sera pas volée"});
      continue;
    }
    if (firstHold >= 0) {
      out.push_back({i, 0, false, name + " : après l'" + legName(firstHold) + ", qui ne finit jamais : jamais volée"});
      continue;
    }
    if (firstZero >= 0) {
      out.push_back({i, 0, false, name + " : après l'" + legName(firstZero) + ", toute à 0, où le plan s'arrête : jamais volée"});
      continue;
    }
    if (std::all_of(leg.value.begin(), leg.value.begin() + kPlanColumns, [](double v) { return v == 0; })) {
      out.push_back({i, 0, false, name + " : tous ses nombres sont à 0 : le plan s'arrête avant elle"});
      firstZero = i;
      continue;
    }
    const double code = leg.at(kPlanLegEnd);
    if (!legEndOf(code))
      out.push_back({i, kPlanLegEnd, false,
                     name + " : code de fin " + messageNumber(code, sep) + " hors de " + std::to_string(kFirstLegEnd) + " à " +
                         std::to_string(kLastLegEnd) + " : l'étape ne finit jamais"});
    if (legEndOf(code) && usesCaptureDistance(static_cast<int>(code)) && leg.at(kPlanCapture) <= 0)
      out.push_back({i, kPlanCapture, false,
                     name + " : distance de capture de " + messageNumber(leg.at(kPlanCapture), sep) +
                         " m sur une étape qui finit à une distance : elle ne finit sans doute jamais"});
    if (leg.at(kPlanAltitude) < 0)
      out.push_back({i, kPlanAltitude, false,
                     name + " vise sous le sol (altitude " + messageNumber(leg.at(kPlanAltitude), sep) + " m)"});
    if (code == static_cast<int>(LegEnd::Hold)) firstHold = i;
  }
  return out;
}

std::optional<std::string> refuseCell(int column, std::string_view text, char decimalSeparator) {
  if (column < 1 || column > kPlanLineNumbers) return "colonne " + std::to_string(column) + " inconnue";
  double v = 0;
  if (!nav::textToReal(text, decimalSeparator, v))
    return "« " + std::string(text) + " » n'est pas un nombre" +
           (decimalSeparator == ',' ? " (virgule décimale)" : " (point décimal)");
  // A leg-end code outside 1–6 is kept: checkPlan warns about it.
  return std::nullopt;
}

// ---- Edits ----

std::optional<std::string> setValue(PlanDocument& doc, int leg, int column, double value) {
  if (auto bad = checkLeg(doc, leg)) return bad;
  if (column < 1 || column > kPlanLineNumbers) return "colonne " + std::to_string(column) + " inconnue";
  if (!std::isfinite(value)) return "valeur non finie";
  PlanLeg& l = doc.legs[leg];
  // The same value keeps its text, so that the file stays the same.
  if (l.value[column - 1] == value && !(value == 0 && std::signbit(value) != std::signbit(l.value[column - 1])))
    return std::nullopt;
  l.value[column - 1] = value;
  l.text[column - 1].clear();
  // A column the line did not hold: the line grows up to it, the numbers in
  // between written too.
  if (column > l.layout.numbers) {
    for (int k = l.layout.numbers - 1; k < column - 1; ++k) l.layout.after[k] = doc.separator;
    l.layout.numbers = column;
  }
  return std::nullopt;
}

std::optional<std::string> setCellText(PlanDocument& doc, int leg, int column, std::string_view text,
                                       char decimalSeparator) {
  if (auto bad = refuseCell(column, text, decimalSeparator)) return bad;
  double v = 0;
  nav::textToReal(text, decimalSeparator, v);
  return setValue(doc, leg, column, v);
}

PlanLeg legToInsert(const PlanDocument& doc, int at) {
  PlanLeg leg;
  const int n = static_cast<int>(doc.legs.size());
  at = std::clamp(at, 0, n);
  if (n == 0) {
    // A first leg at the base point: up to 300 m, ending within 100 m of it.
    leg.value = {0, 0, 300, kDefaultHorizontalLimit, kDefaultVerticalLimit, 0, 100,
                 static_cast<int>(LegEnd::WithinHorizontal), 0, 0};
  } else if (at == n) {
    leg = doc.legs[n - 1];
  } else {
    // The leg being split: its values, its waypoint halfway from the one
    // before (the base point before the first).
    leg = doc.legs[at];
    const double n0 = at > 0 ? doc.legs[at - 1].at(kPlanNorth) : 0;
    const double e0 = at > 0 ? doc.legs[at - 1].at(kPlanEast) : 0;
    leg.value[kPlanNorth - 1] = (n0 + leg.at(kPlanNorth)) / 2;
    leg.value[kPlanEast - 1] = (e0 + leg.at(kPlanEast)) / 2;
    leg.text[kPlanNorth - 1].clear();
    leg.text[kPlanEast - 1].clear();
  }
  const int numbers = leg.layout.numbers;
  leg.layout = freshLayout(doc);
  leg.layout.numbers = std::max(numbers, kPlanColumns);
  return leg;
}

std::optional<std::string> insertLeg(PlanDocument& doc, int at, const PlanLeg& leg) {
  if (static_cast<int>(doc.legs.size()) >= kPlanRows)
    return "un plan a au plus " + std::to_string(kPlanRows) + " étapes : une " + std::to_string(kPlanRows + 1) +
           "e est refusée";
  if (at < 0 || at > static_cast<int>(doc.legs.size())) return "place " + std::to_string(at + 1) + " hors du plan";
  for (double v : leg.value)
    if (!std::isfinite(v)) return "valeur non finie";
  doc.legs.insert(doc.legs.begin() + at, leg);
  return std::nullopt;
}

std::optional<std::string> removeLeg(PlanDocument& doc, int leg) {
  if (auto bad = checkLeg(doc, leg)) return bad;
  doc.legs.erase(doc.legs.begin() + leg);
  return std::nullopt;
}

std::optional<std::string> moveLeg(PlanDocument& doc, int from, int to) {
  if (auto bad = checkLeg(doc, from)) return bad;
  if (auto bad = checkLeg(doc, to)) return bad;
  auto& v = doc.legs;
  if (from < to)
    std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
  else if (from > to)
    std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
  return std::nullopt;
}

std::optional<std::string> moveWaypoint(PlanDocument& doc, int leg, double north, double east) {
  if (auto bad = checkLeg(doc, leg)) return bad;
  if (!std::isfinite(north) || !std::isfinite(east)) return "valeur non finie";
  setValue(doc, leg, kPlanNorth, north);
  setValue(doc, leg, kPlanEast, east);
  return std::nullopt;
}

std::optional<std::string> setAltitude(PlanDocument& doc, int leg, double altitude) {
  return setValue(doc, leg, kPlanAltitude, altitude);
}

}  // namespace navsim
