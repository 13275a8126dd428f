#pragma once
// The vehicle's position as a GPS receiver reports it: NMEA 0183 $GPGGA and
// $GPRMC sentences, sent as UDP datagrams to a program that follows a
// receiver. Sending never waits: a datagram that cannot leave at once is
// dropped.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace navsim {

struct NmeaFix {
  int64_t utcMs = 0;     // time of the fix, ms since 1970 UTC
  double latitude = 0;   // degrees north
  double longitude = 0;  // degrees east
  double altitude = 0;   // m
  double speedKmh = 0;   // over the ground, km/h
  double courseDeg = 0;  // degrees from north toward east, any turn
};

// XOR of the characters between '$' and '*'.
uint8_t nmeaChecksum(std::string_view body);
// Complete sentences, "$...*hh\r\n".
std::string ggaSentence(const NmeaFix& fix);
std::string rmcSentence(const NmeaFix& fix);

class NmeaSender {
 public:
  // A non-blocking UDP socket towards host:port (numeric addresses or names;
  // a name is resolved here, once). Empty with a reason on failure.
  static std::unique_ptr<NmeaSender> open(const std::string& host, const std::string& port, std::string& error);
  ~NmeaSender();
  NmeaSender(const NmeaSender&) = delete;
  NmeaSender& operator=(const NmeaSender&) = delete;

  // Sends one datagram without waiting. 0, or the errno of a failure.
  int send(std::string_view datagram);

 private:
  explicit NmeaSender(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace navsim
