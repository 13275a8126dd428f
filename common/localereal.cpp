#include "common/localereal.h"

#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>

#include "common/fpfault.h"
#include "common/numreader.h"

namespace nav {

char localeDecimalSeparator() {
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) {
      name = v;
      break;
    }
  }
  if (!name || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return '.';
  locale_t loc = newlocale(LC_NUMERIC_MASK, name, locale_t(0));
  if (!loc) return '.';  // not installed
  const char* radix = nl_langinfo_l(RADIXCHAR, loc);
  // A separator of more than one byte cannot be typed as one char: keep '.'.
  char sep = radix && radix[0] && !radix[1] ? radix[0] : '.';
  freelocale(loc);
  return sep;
}

bool textToReal(std::string_view text, char sep, double& value) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  // Rewrite the separator as the point and refuse a point that is not it, so
  // that the number form of the files decides the rest.
  std::string s(text.substr(b, e - b));
  for (char& c : s) {
    if (c == sep) {
      c = '.';
    } else if (c == '.') {
      return false;
    }
  }
  return parsePointNumber(s, value);
}

double strToFloat(const std::string& text, char sep) {
  double v;
  if (!textToReal(text, sep, v))
    throw ClickError("'" + text + "' n'est pas une valeur en virgule flottante correcte");
  return v;
}

}  // namespace nav
