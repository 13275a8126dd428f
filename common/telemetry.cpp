#include "common/telemetry.h"

#include <charconv>

namespace nav {

const TelemetryColumn* telemetryColumn(std::string_view name) {
  for (const TelemetryColumn& c : kTelemetryColumns)
    if (name == c.name) return &c;
  return nullptr;
}

std::string telemetryHeader() {
  std::string s;
  for (const TelemetryColumn& c : kTelemetryColumns) {
    if (!s.empty()) s += ',';
    s += c.name;
  }
  return s + "\r\n";
}

void appendTelemetryRow(std::string& out, const FlightSample& s) {
  bool first = true;
  for (const TelemetryColumn& c : kTelemetryColumns) {
    if (!first) out.push_back(',');
    first = false;
    switch (c.form) {
      case ColumnForm::Text:
        out.append(s.run);
        break;
      case ColumnForm::Integer:
        out.append(std::to_string(static_cast<long long>(c.get(s))));
        break;
      case ColumnForm::Real: {
        char buf[32];
        const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, c.get(s));
        out.append(buf, ec == std::errc() ? end : buf);
        break;
      }
    }
  }
  out.append("\r\n");
}

}  // namespace nav
