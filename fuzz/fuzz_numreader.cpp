// The number reader of the plan and position files: any bytes are read to
// their end without fault, every read gives a finite number or 0, and the
// first byte chooses after which reads the rest of the line is skipped.

#include <cmath>

#include "common/numreader.h"
#include "fuzzcheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  const unsigned pattern = size ? data[0] : 0;
  nav::NumberReader reader(text);
  for (unsigned i = 0; !reader.atEnd(); ++i) {
    double v = -1;
    const nav::NumberReader::Result r = reader.read(v);
    if (r == nav::NumberReader::Result::Number)
      FUZZ_CHECK(std::isfinite(v));
    else
      FUZZ_CHECK(v == 0);
    if (r == nav::NumberReader::Result::EndOfFile) FUZZ_CHECK(reader.atEnd());
    if (pattern >> (i % 8) & 1) reader.skipLine();
  }
  double v = -1;
  FUZZ_CHECK(reader.read(v) == nav::NumberReader::Result::EndOfFile && v == 0);

  // The whole input as one token.
  double token = 7;
  if (nav::parsePointNumber(text, token))
    FUZZ_CHECK(std::isfinite(token));
  else
    FUZZ_CHECK(token == 7);
  return 0;
}
