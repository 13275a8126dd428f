// The plan editor's reader of Table1.txt and cheminspatial.txt: any input is
// read or refused with a line inside the file; a plan read is written back
// byte for byte, and "plan de vol en txt" loads from it (through
// "conversion" for Table1.txt) exactly the document's values.

#include <algorithm>
#include <cmath>
#include <variant>

#include "fuzzcheck.h"
#include "navsim/core/form.h"
#include "navsim/plan/planfile.h"

namespace {

class Bytes final : public navsim::FileSource {
 public:
  std::string bytes;
  nav::FileBytes read(const std::string&, size_t limit) override { return {bytes.substr(0, limit), 0}; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace navsim;
  const std::string_view text = fuzz::asText(data, size);
  static TForm1 form;
  static Bytes files;
  form.files = &files;
  for (PlanFormat format : {PlanFormat::Table1, PlanFormat::Cheminspatial}) {
    const auto read = readPlan(text, format, "f.txt");
    if (const PlanReadError* e = std::get_if<PlanReadError>(&read)) {
      const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
      FUZZ_CHECK(e->line >= 0 && e->line <= lines);
      FUZZ_CHECK(!e->reason.empty());
      continue;
    }
    const PlanDocument& doc = std::get<PlanDocument>(read);
    FUZZ_CHECK(doc.legs.size() <= static_cast<size_t>(kPlanRows));
    FUZZ_CHECK(writePlan(doc, format) == text);
    files.bytes = format == PlanFormat::Table1 ? conversionOf(text) : std::string(text);
    FUZZ_CHECK(writePlan(doc, PlanFormat::Cheminspatial) == files.bytes || format == PlanFormat::Cheminspatial);
    form.Button4Click();
    for (int row = 1; row <= 8; ++row)
      for (int c = 1; c <= kPlanColumns; ++c) {
        const double expected = row <= static_cast<int>(doc.legs.size()) ? doc.legs[row - 1].at(c) : 0;
        FUZZ_CHECK(form.voyage[row][c] == expected);
      }
  }
  return 0;
}
