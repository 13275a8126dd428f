/*
 * Checks the conversion of text to a double with a chosen decimal separator, the throwing form
 * that carries a French message, and the choice of the separator from the locale variables.
 * textToReal reports success and writes the value only then; strToFloat returns the value or
 * throws ClickError; localeDecimalSeparator is read with LC_ALL, LC_NUMERIC and LANG set by each
 * test, under a fixture that clears them first and restores them after.
 */
#include "common/localereal.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <optional>
#include <string>

#include "toolcheck.h"

#include "common/fpfault.h"

namespace nav {
namespace {

// value is checked only when ok is true.
struct TextCase {
  const char* text;
  char sep;
  bool ok;
  double value;
};

TEST(TextToReal, Table) {
  // Surrounding spaces are allowed but a tab is not, the exponent may follow a comma, and hex,
  // inf, nan and overflow past the double range are refused while underflow gives zero.
  const TextCase cases[] = {
      {"12.5", '.', true, 12.5},
      {"12,5", ',', true, 12.5},
      {"12,5", '.', false, 0},  // the other separator is refused
      {"12.5", ',', false, 0},
      {"  -3,75  ", ',', true, -3.75},
      {"+7", ',', true, 7.0},
      {"5,", ',', true, 5.0},
      {",5", ',', true, 0.5},
      {"-,5", ',', true, -0.5},
      {"5.", '.', true, 5.0},
      {"1,5e3", ',', true, 1500.0},
      {"1.5E-2", '.', true, 0.015},
      {"2e+2 ", '.', true, 200.0},
      {"1e-400", '.', true, 0.0},  // underflow is accepted
      {"0", ',', true, 0.0},
      {"", '.', false, 0},
      {" ", '.', false, 0},
      {",", ',', false, 0},
      {"-", '.', false, 0},
      {"1,2,3", ',', false, 0},
      {"1e", '.', false, 0},
      {"e1", '.', false, 0},
      {"0x10", '.', false, 0},
      {"12 5", '.', false, 0},
      {"- 5", '.', false, 0},
      {"\t5", '.', false, 0},
      {"1e400", '.', false, 0},
      {"-1e400", ',', false, 0},
      {"inf", '.', false, 0},
      {"nan", '.', false, 0},
      {"Edit1", ',', false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.text << "\" sep " << c.sep);
    // 99 is not among the expected values, so a refused text that still wrote v is seen.
    double v = 99.0;
    EXPECT_EQ(textToReal(c.text, c.sep, v), c.ok);
    EXPECT_EQ(v, c.ok ? c.value : 99.0);
  }
}

TEST(StrToFloat, ReturnsTheValueOrThrowsTheConversionError) {
  EXPECT_EQ(strToFloat("12,5", ','), 12.5);
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"Edit1", "'Edit1' n'est pas une valeur en virgule flottante correcte"},
      {"", "'' n'est pas une valeur en virgule flottante correcte"},
      {" 12.5 ", "' 12.5 ' n'est pas une valeur en virgule flottante correcte"},
  };
  for (const auto& c : cases) {
    // The message quotes the text with its spaces; ' 12.5 ' is refused for its point, as the
    // separator here is a comma. Only ClickError is caught, so any other exception fails the test.
    try {
      strToFloat(c.text, ',');
      ADD_FAILURE() << "no error for '" << c.text << "'";
    } catch (const ClickError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// Sets the locale variables for one test and puts the previous values back.
class LocaleEnv : public testing::Test {
 protected:
  // Each test starts with all three variables unset, whatever the calling environment held.
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      const char* v = std::getenv(kVars[i]);
      saved_[i] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(kVars[i]);
    }
  }
  // A variable that was unset before is unset again rather than left empty.
  void TearDown() override {
    for (int i = 0; i < 3; ++i) {
      if (saved_[i]) {
        setenv(kVars[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kVars[i]);
      }
    }
  }
  static bool installed(const char* name) {
    // newlocale builds the numeric part of the named locale without changing the process locale;
    // it is freed at once, as only whether it could be built matters.
    locale_t loc = newlocale(LC_NUMERIC_MASK, name, locale_t(0));
    if (loc) freelocale(loc);
    return loc != locale_t(0);
  }
  static constexpr const char* kVars[3] = {"LC_ALL", "LC_NUMERIC", "LANG"};
  std::optional<std::string> saved_[3];
};

// With nothing set, with C or POSIX, and with a locale the system cannot load, the separator falls
// back to a point.
TEST_F(LocaleEnv, PointWhenNothingUsableIsSet) {
  EXPECT_EQ(localeDecimalSeparator(), '.');
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(localeDecimalSeparator(), '.');
  setenv("LC_ALL", "POSIX", 1);
  EXPECT_EQ(localeDecimalSeparator(), '.');
  setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
  EXPECT_EQ(localeDecimalSeparator(), '.');
}

TEST_F(LocaleEnv, FrenchLocaleGivesComma) {
  if (!installed("fr_FR.UTF-8"))
    NAV_SKIP_WITHOUT_TOOL("the fr_FR.UTF-8 locale is not installed (scripts/setup.sh test generates it)");
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  EXPECT_EQ(localeDecimalSeparator(), ',');
  // LC_ALL comes first, then LC_NUMERIC, then LANG; an empty one is passed over
  setenv("LC_ALL", "C", 1);
  setenv("LC_NUMERIC", "fr_FR.UTF-8", 1);
  EXPECT_EQ(localeDecimalSeparator(), '.');
  // An empty LC_ALL is passed over, and LC_NUMERIC, still fr_FR.UTF-8 from above, decides.
  setenv("LC_ALL", "", 1);
  EXPECT_EQ(localeDecimalSeparator(), ',');
  unsetenv("LC_NUMERIC");
  // With LC_ALL still empty and LC_NUMERIC gone, LANG decides; LC_NUMERIC set to C then outranks
  // it.
  setenv("LANG", "fr_FR.UTF-8", 1);
  EXPECT_EQ(localeDecimalSeparator(), ',');
  setenv("LC_NUMERIC", "C", 1);
  EXPECT_EQ(localeDecimalSeparator(), '.');
}

}  // namespace
}  // namespace nav
