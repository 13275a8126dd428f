#pragma once
// Text-to-real conversion of the edit boxes, with the user's decimal separator.

#include <string>
#include <string_view>

namespace nav {

// The decimal separator of the user's numeric locale: the first of LC_ALL,
// LC_NUMERIC, LANG that is set and not empty names the locale; '.' when none
// is set or the locale is not installed.
char localeDecimalSeparator();

// Accepts optional blanks, an optional sign, digits with at most one `sep`
// (digits on at least one side of it), an optional exponent [eE][+-]?digits,
// optional blanks. Anything else (the empty text included) and values
// outside the double range are refused.
bool textToReal(std::string_view text, char sep, double& value);

// The same, throwing ClickError("'<text>' n'est pas une valeur en virgule
// flottante correcte") when the text is refused.
double strToFloat(const std::string& text, char sep);

}  // namespace nav
