#pragma once
// Text from a file or a command line shown in a message (an error box, a line
// on the terminal): no byte of it may act on the terminal, as an escape
// sequence that clears the screen or a line end that forges a line would.

#include <string>
#include <string_view>

namespace nav {

// Printable ASCII and well-formed UTF-8 characters other than controls as they
// are; a backslash as "\\"; every other byte (an escape, a line end, a C1
// control, a byte of broken UTF-8) as "\xHH".
std::string printable(std::string_view text);

}  // namespace nav
