/*
 * Checks the reading of numbers written with a point: parsePointNumber for one whole token, and
 * NumberReader, which splits text or a file's bytes into tokens and reads them in turn. A token
 * ends at any byte up to the blank, at Ctrl-Z, which also ends the text, or after 64 characters.
 * Each read gives Number, NotANumber or EndOfFile, and skipLine drops the rest of a line. readAll
 * collects a reader's results until the end, checking on the way that the end writes zero.
 */
#include "common/numreader.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace nav {
namespace {

using Result = NumberReader::Result;

struct TokenCase {
  const char* token;
  bool number;
  double value;
};

// Unlike textToReal, a trailing space or a comma is refused; the largest finite double and
// subnormals are kept, and values past the largest are not.
TEST(ParsePointNumber, Table) {
  const TokenCase cases[] = {
      {"0", true, 0.0},
      {"12", true, 12.0},
      {"+12", true, 12.0},
      {"-12", true, -12.0},
      {"12.5", true, 12.5},
      {"12.", true, 12.0},
      {".5", true, 0.5},
      {"-.5", true, -0.5},
      {"+.5e1", true, 5.0},
      {"1e3", true, 1000.0},
      {"1E+3", true, 1000.0},
      {"2.5e-3", true, 0.0025},
      {"-3.75E-0", true, -3.75},
      {"000123.4500", true, 123.45},
      {"1e-400", true, 0.0},             // underflow to zero is a number
      {"4e-320", true, 4e-320},          // so is a subnormal
      {"1.7976931348623157e308", true, 1.7976931348623157e308},
      {"1e400", false, 0},               // overflow is not
      {"-1e400", false, 0},
      {"1.8e308", false, 0},
      {"", false, 0},
      {"+", false, 0},
      {"-", false, 0},
      {".", false, 0},
      {"-.", false, 0},
      {".e1", false, 0},
      {"e5", false, 0},
      {"1e", false, 0},
      {"1e+", false, 0},
      {"1.2.3", false, 0},
      {"1,5", false, 0},
      {"abc", false, 0},
      {"12abc", false, 0},
      {"nan", false, 0},
      {"inf", false, 0},
      {"-infinity", false, 0},
      {"0x10", false, 0},
      {"++1", false, 0},
      {"1e5.0", false, 0},
      {"1 ", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.token);
    double v = 99.0;
    EXPECT_EQ(parsePointNumber(c.token, v), c.number);
    EXPECT_EQ(v, c.number ? c.value : 99.0);  // untouched when refused
  }
}

TEST(ParsePointNumber, NegativeZeroKeepsItsSign) {
  double v = 1;
  ASSERT_TRUE(parsePointNumber("-0.0", v));
  EXPECT_TRUE(std::signbit(v));
}

// The plan loader reads during a click whose fault check looks at the flags.
TEST(ParsePointNumber, OverflowLeavesNoFaultFlag) {
  // Flags are cleared first so that any raised afterwards come from these parses; underflow and
  // inexact are left out of the check, as 1e-400 may raise them.
  std::feclearexcept(FE_ALL_EXCEPT);
  double v;
  EXPECT_FALSE(parsePointNumber("1e400", v));
  EXPECT_TRUE(parsePointNumber("1e-400", v));
  EXPECT_TRUE(parsePointNumber("12.5", v));
  EXPECT_EQ(std::fetestexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW), 0);
}

// Reads every token of a reader as (result, value) pairs up to the end.
std::vector<std::pair<Result, double>> readAll(NumberReader& r) {
  std::vector<std::pair<Result, double>> out;
  for (;;) {
    // v starts at 99 so the end is seen to write 0; the end itself is not added to the list.
    double v = 99;
    Result res = r.read(v);
    if (res == Result::EndOfFile) {
      EXPECT_EQ(v, 0.0);
      return out;
    }
    out.push_back({res, v});
  }
}

TEST(NumberReader, SeparatorsAreAnyCharUpToBlank) {
  // Tab, CR, LF, space, 0x01, NUL and 0x1f all separate, being at most the blank; DEL (0x7f) is
  // above it, so 4, DEL and 5 make one token.
  std::string text = std::string("1\t2\r\n 3\x01") + '\0' + "4\x7f" + "5 \x1f-6e1";
  NumberReader r(text);
  auto got = readAll(r);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0], std::make_pair(Result::Number, 1.0));
  EXPECT_EQ(got[1], std::make_pair(Result::Number, 2.0));
  EXPECT_EQ(got[2], std::make_pair(Result::Number, 3.0));
  EXPECT_EQ(got[3], std::make_pair(Result::NotANumber, 0.0));  // "4\x7f5": DEL is no separator
  EXPECT_EQ(got[4], std::make_pair(Result::Number, -60.0));
}

TEST(NumberReader, BadTokenIsConsumedAndReadingGoesOn) {
  // 1e400 overflows and so is NotANumber with value 0, like the two malformed tokens, and each is
  // consumed so 7 and 8 still follow.
  NumberReader r("1.2.3 abc 7 1e400 8");
  auto got = readAll(r);
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].first, Result::NotANumber);
  EXPECT_EQ(got[1].first, Result::NotANumber);
  EXPECT_EQ(got[2], std::make_pair(Result::Number, 7.0));
  EXPECT_EQ(got[3], std::make_pair(Result::NotANumber, 0.0));
  EXPECT_EQ(got[4], std::make_pair(Result::Number, 8.0));
}

TEST(NumberReader, EndOfFileReadsZeroEveryTime) {
  // Trailing blanks hold no token: after 5 the reader is at its end, and every further read writes
  // 0 and reports EndOfFile.
  NumberReader r(" 5 \r\n\t ");
  double v = 99;
  EXPECT_EQ(r.read(v), Result::Number);
  EXPECT_EQ(v, 5.0);
  for (int i = 0; i < 3; ++i) {
    v = 99;
    EXPECT_EQ(r.read(v), Result::EndOfFile);
    EXPECT_EQ(v, 0.0);
    EXPECT_TRUE(r.atEnd());
  }
  // Empty text is at its end before any read.
  NumberReader empty("");
  EXPECT_TRUE(empty.atEnd());
  EXPECT_EQ(empty.read(v), Result::EndOfFile);
}

TEST(NumberReader, LongTokenIsSplitEvery64Chars) {
  std::string digits(200, '1');  // 64 + 64 + 64 + 8
  NumberReader r(digits + " 2");
  auto got = readAll(r);
  ASSERT_EQ(got.size(), 5u);
  // The expected piece is parsed by stod, so it carries the same rounding of a 64-digit number.
  const double d64 = std::stod(std::string(64, '1'));
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], std::make_pair(Result::Number, d64));
  EXPECT_EQ(got[3], std::make_pair(Result::Number, 11111111.0));
  EXPECT_EQ(got[4], std::make_pair(Result::Number, 2.0));

  // a 64-char token ending exactly at a blank leaves nothing behind
  NumberReader exact(std::string(63, '0') + "7 8");
  auto e = readAll(exact);
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0].second, 7.0);
  EXPECT_EQ(e[1].second, 8.0);
}

TEST(NumberReader, CtrlZEndsTheText) {
  // Ctrl-Z after 4 ends the text, so 5, 6 and 7 are never read.
  NumberReader r("1 2\n3 4\x1A 5 6\n7\n");
  auto got = readAll(r);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[3], std::make_pair(Result::Number, 4.0));

  NumberReader mid("1 2\x1A""3");  // mid-token: the token ends there
  auto m = readAll(mid);
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[1].second, 2.0);
  // skipLine after the end set by Ctrl-Z finds nothing and leaves the reader at its end.
  mid.skipLine();
  EXPECT_TRUE(mid.atEnd());
}

struct SkipCase {
  const char* name;
  std::string text;
  double second;  // the number read after one number and a line skip
};

TEST(NumberReader, SkipLine) {
  // skipLine drops the rest of the line through its first LF; a lone CR stays within the line, the
  // LF that ended the first token is itself the line end, and with no LF, or a Ctrl-Z before it,
  // the next read is the end and gives 0.
  const SkipCase cases[] = {
      {"LF", "1 9 9\n2 3", 2.0},
      {"CR LF", "1 9\r\n2", 2.0},
      {"lone CR does not end the line", "1 9\r9\n2", 2.0},
      {"LF right after the number", "1\n2\n3", 2.0},
      {"empty line after", "1\n\n2", 2.0},  // the skip drops only the first line end
      {"no line end: skips to the end", "1 9 9", 0.0},
      {"Ctrl-Z before the line end", "1 9\x1A\n2", 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    NumberReader r(c.text);
    double v;
    ASSERT_EQ(r.read(v), Result::Number);
    r.skipLine();
    // Reset so the end's 0 is told apart from the number read before.
    v = 99;
    r.read(v);
    EXPECT_EQ(v, c.second);
  }
}

TEST(NumberReader, SkipLineAtEndDoesNothing) {
  // Repeated skips at the end change nothing, and the end still writes 0.
  NumberReader r("");
  r.skipLine();
  r.skipLine();
  EXPECT_TRUE(r.atEnd());
  double v = 99;
  EXPECT_EQ(r.read(v), Result::EndOfFile);
  EXPECT_EQ(v, 0.0);
}

TEST(NumberReader, BinaryDataDoesNotCrash) {
  std::string bytes;
  unsigned x = 12345;
  // 100000 pseudo-random bytes from a linear congruential step; x >> 23 leaves 9 bits, of which
  // the cast keeps the low 8.
  for (int i = 0; i < 100000; ++i) {
    x = x * 1103515245u + 12345u;
    bytes += static_cast<char>(x >> 23);
  }
  NumberReader r(bytes);
  size_t tokens = 0;
  double v;
  // Every value, a number or the 0 of a refused token, must be finite; a skipLine after every
  // seventh token mixes line skips into the reading.
  while (r.read(v) != Result::EndOfFile) {
    EXPECT_TRUE(std::isfinite(v));
    if (++tokens % 7 == 0) r.skipLine();
  }
  EXPECT_GT(tokens, 0u);
}

class NumberReaderFile : public testing::Test {
 protected:
  void SetUp() override {
    // One file per test, named after the test in gtest's temporary folder and removed in TearDown.
    path_ = testing::TempDir() + "numreader_" +
            testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
  }
  void TearDown() override { std::remove(path_.c_str()); }
  void write(const std::string& bytes) {
    // Binary mode writes the bytes, NUL and Ctrl-Z included, unchanged.
    std::ofstream(path_, std::ios::binary) << bytes;
  }
  std::string path_;
};

TEST_F(NumberReaderFile, ReadsBytesUpToCtrlZ) {
  // The file is read as the text in memory is: NUL separates and Ctrl-Z ends, so the 5 after it is
  // not read.
  write(std::string("1.5 -2\r\n3") + '\0' + "4\x1A" + "5\n");
  auto r = NumberReader::open(path_);
  ASSERT_TRUE(r.has_value());
  auto got = readAll(*r);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].second, 1.5);
  EXPECT_EQ(got[1].second, -2.0);
  EXPECT_EQ(got[2].second, 3.0);
  EXPECT_EQ(got[3].second, 4.0);
}

TEST_F(NumberReaderFile, EmptyFileIsAtEnd) {
  // An empty file still opens; it is only at its end.
  write("");
  auto r = NumberReader::open(path_);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(r->atEnd());
}

TEST_F(NumberReaderFile, MissingFileGivesNothing) {
  // open gives no reader when the file does not exist.
  EXPECT_FALSE(NumberReader::open(path_ + ".missing").has_value());
}

}  // namespace
}  // namespace nav
