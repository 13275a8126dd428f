#include "navsim/data/planfile.h"

namespace navsim {

std::string PlanReadError::message() const {
  return line > 0 ? file + ", ligne " + std::to_string(line) + " : " + reason : file + " : " + reason;
}

std::optional<PlanFormat> planFormatOf(const std::string&) { return std::nullopt; }
PlanFormat planFormatOfText(std::string_view) { return PlanFormat::Cheminspatial; }
const char* planFormatName(PlanFormat) { return ""; }
// Whatever the text and format, the result is the error, never a document.
std::variant<PlanDocument, PlanReadError> readPlan(std::string_view, PlanFormat, const std::string& fileName) {
  return PlanReadError{fileName, 0, "pas encore lu"};
}
std::variant<PlanDocument, PlanReadError> readPlanFile(const std::string& path, PlanFormat) {
  return PlanReadError{path, 0, "pas encore lu"};
}
std::string writePlan(const PlanDocument&, PlanFormat) { return {}; }
// The table comes back as given, character for character.
std::string conversionOf(std::string_view table1) { return std::string(table1); }
std::optional<std::string> savePlan(const PlanDocument&, const std::string&) { return "pas encore écrit"; }
std::vector<PlanCheck> checkPlan(const PlanDocument&) { return {}; }
std::optional<std::string> refuseCell(int, std::string_view, char) { return std::nullopt; }
std::optional<std::string> setValue(PlanDocument&, int, int, double) { return std::nullopt; }
std::optional<std::string> setCellText(PlanDocument&, int, int, std::string_view, char) { return std::nullopt; }
PlanLeg legToInsert(const PlanDocument&, int) { return {}; }
std::optional<std::string> insertLeg(PlanDocument&, int, const PlanLeg&) { return std::nullopt; }
std::optional<std::string> removeLeg(PlanDocument&, int) { return std::nullopt; }
std::optional<std::string> moveLeg(PlanDocument&, int, int) { return std::nullopt; }
std::optional<std::string> moveWaypoint(PlanDocument&, int, double, double) { return std::nullopt; }
std::optional<std::string> setAltitude(PlanDocument&, int, double) { return std::nullopt; }
const char* legEndName(int) { return ""; }

}  // namespace navsim
