#include "common/telemetry.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>

#include "common/fpfault.h"
#include "common/linereader.h"
#include "common/printable.h"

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

// A header line longer than this is not one of navsim's (its header is some
// 300 bytes), and neither is a longer row (some 800 bytes at most): reading
// stops there, so that a file of any size without a line end costs no more.
constexpr size_t kMaxHeaderLength = 4096;
constexpr size_t kMaxRowLength = 4096;
// How much of a field a message quotes.
constexpr size_t kQuotedLength = 40;
// The largest count an integer column takes: within an int, like the leg.
constexpr double kLargestCount = 2e9;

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

// A text of the file as a message shows it: its start, quoted, with every
// byte that could act on a terminal escaped.
std::string quoted(const std::string& text) {
  std::string q = "'";
  q += printable(text.substr(0, kQuotedLength));
  q += text.size() > kQuotedLength ? "...'" : "'";
  return q;
}

std::string openProblem(int error) {
  if (error == EISDIR) return "cannot be opened: a folder";
  if (error == EINVAL) return "cannot be opened: not a plain file";
  return std::string("cannot be opened: ") + std::strerror(error);
}

}  // namespace

std::string readTelemetry(const std::string& path, const std::vector<std::string_view>& needed,
                          std::string_view neededWhat, const std::function<std::string(const FlightSample&)>& row) {
  // The number parser's own flags (a value beyond the range of doubles) are
  // not a fault of the click: the file's values are checked here instead.
  FpFlagsGuard keepFlags;
  const std::string name = "telemetry file '" + printable(path) + "': ";
  LineReader in(path);
  if (in.error()) return name + openProblem(in.error());
  std::string line;
  switch (in.next(line, kMaxHeaderLength)) {
    case LineReader::Result::Line:
      break;
    case LineReader::Result::End:
      return name + "empty";
    case LineReader::Result::TooLong:
      return name + "no header row of telemetry columns (no line end in its first " +
             std::to_string(kMaxHeaderLength) + " bytes)";
    case LineReader::Result::ReadError:
      return name + "read error: " + std::strerror(in.error());
  }
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  std::vector<std::string> header;
  if (!splitFields(line, header)) return name + "no header row of telemetry columns";
  // The file's columns in the table of columns.
  std::vector<const TelemetryColumn*> columns;
  for (const std::string& h : header) {
    columns.push_back(telemetryColumn(h));
    if (!columns.back()) return name + "unknown column " + quoted(h);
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
  for (size_t lineNo = 2;; ++lineNo) {
    const std::string where = name + "line " + std::to_string(lineNo) + ": ";
    const LineReader::Result r = in.next(line, kMaxRowLength);
    if (r == LineReader::Result::End) break;
    if (r == LineReader::Result::TooLong) return where + "longer than " + std::to_string(kMaxRowLength) + " bytes";
    if (r == LineReader::Result::ReadError) return where + "read error: " + std::strerror(in.error());
    if (!splitFields(line, fields) || fields.size() != header.size())
      return where + "expected " + std::to_string(header.size()) + " fields, found " + std::to_string(fields.size());
    FlightSample sample;
    for (size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i]->set) continue;
      double v = 0;
      // nan or inf stands for no value a flight has; a count far beyond any
      // flight's would not fit the narrowest of the sample's integers (the
      // leg's int).
      const bool number = toReal(fields[i], v);
      const bool finite = number && std::isfinite(v);
      const bool fits = columns[i]->form != ColumnForm::Integer || std::fabs(v) < kLargestCount;
      if (finite && fits) {
        columns[i]->set(sample, v);
      } else if (isNeeded[i]) {
        const char* what = !number ? " that is not a number: " : !finite ? " that is not a finite number: " : " out of range: ";
        return where + std::string(neededWhat) + what + columns[i]->name + " " + quoted(fields[i]);
      }
    }
    if (std::string refused = row(sample); !refused.empty()) return where + refused;
  }
  return {};
}

}  // namespace nav
