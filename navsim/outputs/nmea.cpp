/*
 * Builds NMEA GGA and RMC sentences from a fix and sends them as datagrams over a connected,
 * non-blocking UDP socket. The helpers format the fields: decimals, two-digit clock fields, angles
 * as degrees and minutes with a hemisphere letter, and UTC time and date from milliseconds.
 * sentence then wraps a body in '$', the checksum and CRLF. NmeaSender::open resolves the target
 * once and keeps the first address that both opens and connects, so send needs only the
 * descriptor.
 */
#include "navsim/outputs/nmea.h"

#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

namespace navsim {

namespace {

// On failure returns "0"; otherwise the digits as written, e.g. fixed(120.0, 1) gives "120.0".
std::string fixed(double v, int decimals) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

// Keeps only the last two decimal digits, zero-padded: 5 gives "05" and 123 gives "23".
std::string twoDigits(int v) {
  char buf[3] = {static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10), 0};
  return buf;
}

// An angle as [d]ddmm.mmmmm and its hemisphere letter.
std::string angle(double degrees, int degreeDigits, char positive, char negative) {
  // The sign is dropped here and turned into the letter at the end. Example: 48.5 becomes
  // 291000000 units, so 48 degrees, 30 minutes and "4830.00000,N". At 10.999999999 the rounding
  // gives 66000000 units, which is "1100.00000".
  const double a = std::fabs(degrees);
  // Whole units of 1e-5 minute, so that rounding carries into the minutes and degrees.
  const int64_t units = std::isfinite(a) ? static_cast<int64_t>(std::llround(a * 60 * 100000)) : 0;
  const int64_t deg = units / (60 * 100000);
  const int64_t rest = units % (60 * 100000);
  std::string d = std::to_string(deg);
  while (static_cast<int>(d.size()) < degreeDigits) d.insert(d.begin(), '0');
  // The low five digits of the units are the minute's fraction; rest / 100000 is the whole
  // minutes.
  std::string frac = std::to_string(rest % 100000);
  while (frac.size() < 5) frac.insert(frac.begin(), '0');
  return d + twoDigits(static_cast<int>(rest / 100000)) + "." + frac + "," + (degrees < 0 ? negative : positive);
}

struct Utc {
  std::string time;  // hhmmss.ss
  std::string date;  // ddmmyy
};

// Seconds are floored rather than truncated, so the centiseconds stay in 0..99 before 1970. ms =
// -1 gives secs -1 and centis 99; ms = 1500 gives secs 1 and centis 50.
Utc utc(int64_t ms) {
  int64_t secs = ms >= 0 ? ms / 1000 : (ms - 999) / 1000;
  const int64_t centis = (ms - secs * 1000) / 10;
  std::time_t tt = static_cast<std::time_t>(secs);
  std::tm tm{};
  gmtime_r(&tt, &tm);
  return {twoDigits(tm.tm_hour) + twoDigits(tm.tm_min) + twoDigits(tm.tm_sec) + "." + twoDigits(static_cast<int>(centis)),
          twoDigits(tm.tm_mday) + twoDigits(tm.tm_mon + 1) + twoDigits(tm.tm_year % 100)};
}

std::string sentence(const std::string& body) {
  static const char* hex = "0123456789ABCDEF";
  const uint8_t c = nmeaChecksum(body);
  // Two upper-case hex digits of the checksum follow the '*'.
  return "$" + body + "*" + hex[c >> 4] + hex[c & 15] + "\r\n";
}

}  // namespace

uint8_t nmeaChecksum(std::string_view body) {
  uint8_t c = 0;
  // An empty body gives 0.
  for (char ch : body) c ^= static_cast<uint8_t>(ch);
  return c;
}

// Altitude is in metres with one decimal; the empty last two fields are the correction age and
// station.
std::string ggaSentence(const NmeaFix& fix) {
  // Fix quality 1 (GPS), 8 satellites, horizontal dilution 1.0, no geoid separation.
  return sentence("GPGGA," + utc(fix.utcMs).time + "," + angle(fix.latitude, 2, 'N', 'S') + "," +
                  angle(fix.longitude, 3, 'E', 'W') + ",1,08,1.0," + fixed(fix.altitude, 1) + ",M,0.0,M,,");
}

std::string rmcSentence(const NmeaFix& fix) {
  const Utc u = utc(fix.utcMs);
  // fmod keeps the sign, so -90 gives -90 and then 270, and 720 gives 0.
  double course = std::fmod(fix.courseDeg, 360.0);
  if (course < 0) course += 360;
  // An infinite course also lands here, because fmod of infinity is not a number.
  if (!(course < 360)) course = 0;  // also catches a course that is not a number
  // Speed over ground in knots (1.852 km/h each): 100 km/h gives "54.00".
  const double knots = fix.speedKmh / 1.852;
  return sentence("GPRMC," + u.time + ",A," + angle(fix.latitude, 2, 'N', 'S') + "," +
                  angle(fix.longitude, 3, 'E', 'W') + "," + fixed(knots, 2) + "," + fixed(course, 1) + "," + u.date +
                  ",,,A");
}

std::unique_ptr<NmeaSender> NmeaSender::open(const std::string& host, const std::string& port, std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  // A failed lookup reports getaddrinfo's own text rather than errno.
  if (int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
    error = gai_strerror(rc);
    return nullptr;
  }
  int fd = -1;
  int lastErrno = 0;
  // Tries each resolved address in turn until one socket opens and connects; lastErrno keeps the
  // latest failure for the message.
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    // Non-blocking, so a full send buffer fails at once rather than stalling a cycle;
    // close-on-exec keeps the descriptor out of child programs.
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      lastErrno = errno;
      continue;
    }
    // Connected, so that each send names no address and a refusal by the
    // host comes back as an error.
    if (::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      lastErrno = errno;
      ::close(fd);
      fd = -1;
    }
  }
  // Freed on both paths, after the loop is done with the list.
  freeaddrinfo(found);
  if (fd < 0) {
    error = std::strerror(lastErrno);
    return nullptr;
  }
  return std::unique_ptr<NmeaSender>(new NmeaSender(fd));
}

// The sole owner of the descriptor: copying is deleted.
NmeaSender::~NmeaSender() { ::close(fd_); }

int NmeaSender::send(std::string_view datagram) {
  // Any non-negative count counts as sent. Otherwise errno is returned, e.g. EAGAIN when the
  // socket cannot take the datagram now.
  if (::send(fd_, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) return 0;
  return errno;
}

}  // namespace navsim
