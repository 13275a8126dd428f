// Text of a file shown in a message: nothing in it can act on a terminal,
// and readable text, accented letters included, stays as it is.

#include "common/printable.h"

#include <gtest/gtest.h>

namespace nav {
namespace {

TEST(Printable, OnlyPrintableCharactersPassAsTheyAre) {
  const struct {
    std::string text, shown;
  } cases[] = {
      {"latitude_deg, 47.33 N", "latitude_deg, 47.33 N"},
      {"vol d'été → Zürich", "vol d'été → Zürich"},  // well-formed UTF-8
      {"\033[2J\033]0;titre\a", "\\x1b[2J\\x1b]0;titre\\x07"},
      {std::string("a\r\nerror: forged\t\0z", 19), "a\\x0d\\x0aerror: forged\\x09\\x00z"},
      {"\x7f", "\\x7f"},
      {"\xc2\x9b" "2J \xc2\xa0", "\\xc2\\x9b2J \xc2\xa0"},  // C1 CSI escaped, no-break space kept
      {"\xe9t\xe9 \xc3", "\\xe9t\\xe9 \\xc3"},              // Latin-1, a sequence cut short
      {"\xc0\xaf \xed\xa0\x80 \xf4\x90\x80\x80", "\\xc0\\xaf \\xed\\xa0\\x80 \\xf4\\x90\\x80\\x80"},  // overlong, surrogate, past U+10FFFF
      {"C:\\x1b", "C:\\\\x1b"},  // a backslash cannot pass for an escape
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.text), c.shown) << c.shown;
}

}  // namespace
}  // namespace nav
