#include "common/telemetry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>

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

namespace {

// A header line longer than this is not one of navsim's.
constexpr size_t kMaxHeaderLength = 4096;

// Splits one line into its fields (RFC 4180: a field may be quoted, a quote
// within it doubled). False when a quoted field is left open.
bool splitFields(std::string_view line, std::vector<std::string>& fields) {
  fields.clear();
  std::string field;
  bool quoted = false;
  bool inQuotes = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inQuotes) {
      if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
        field.push_back('"');
        ++i;
      } else if (c == '"') {
        inQuotes = false;
      } else {
        field.push_back(c);
      }
    } else if (c == '"' && field.empty() && !quoted) {
      inQuotes = quoted = true;
    } else if (c == ',') {
      fields.push_back(std::move(field));
      field.clear();
      quoted = false;
    } else {
      field.push_back(c);
    }
  }
  fields.push_back(std::move(field));
  return !inQuotes;
}

bool toReal(const std::string& s, double& v) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

bool getLine(std::istream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace

std::string readTelemetry(const std::string& path, const std::vector<std::string_view>& needed,
                          std::string_view neededWhat, const std::function<std::string(const FlightSample&)>& row) {
  const std::string name = "telemetry file '" + path + "': ";
  std::ifstream in(path, std::ios::binary);
  if (!in) return name + "cannot be opened";
  std::string line;
  if (!getLine(in, line)) return name + "empty";
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  std::vector<std::string> header;
  if (line.size() > kMaxHeaderLength || !splitFields(line, header)) return name + "no header row of telemetry columns";
  // The file's columns in the table of columns.
  std::vector<const TelemetryColumn*> columns;
  for (const std::string& h : header) {
    columns.push_back(telemetryColumn(h));
    if (!columns.back()) return name + "unknown column '" + h.substr(0, 40) + "'";
  }
  // Where the needed columns are in the file.
  std::vector<bool> isNeeded(columns.size(), false);
  for (std::string_view n : needed) {
    const TelemetryColumn* c = telemetryColumn(n);
    const size_t index = std::find(columns.begin(), columns.end(), c) - columns.begin();
    if (!c || index == columns.size()) return name + "missing column '" + std::string(n) + "'";
    isNeeded[index] = true;
  }

  std::vector<std::string> fields;
  for (size_t lineNo = 2; getLine(in, line); ++lineNo) {
    const std::string where = name + "line " + std::to_string(lineNo) + ": ";
    if (!splitFields(line, fields) || fields.size() != header.size())
      return where + "expected " + std::to_string(header.size()) + " fields, found " + std::to_string(fields.size());
    FlightSample sample;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i]->set) continue;
      double v = 0;
      // A count far beyond any flight's would not fit its integer.
      if (toReal(fields[i], v) && (columns[i]->form != ColumnForm::Integer || std::fabs(v) < 1e15))
        columns[i]->set(sample, v);
      else if (isNeeded[i])
        return where + std::string(neededWhat) + " that is not a number";
    }
    if (std::string refused = row(sample); !refused.empty()) return where + refused;
  }
  if (in.bad()) return name + "read error";
  return {};
}

}  // namespace nav
