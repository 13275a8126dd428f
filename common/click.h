#pragma once
// What a button press catches and reports, the same in both programs, in the
// window and in batch mode.

#include <functional>
#include <optional>
#include <string>

namespace nav {

// Clears the floating-point flags, runs `handler`, and returns the message of
// the error that ended it: a ClickError (a fault, a text that is not a number,
// a file that cannot be read) or any other standard exception (e.g. memory
// exhausted), which ends the click the same way instead of the program. The
// program's state stays as the handler left it. Empty when it returned.
std::optional<std::string> press(const std::function<void()>& handler);

}  // namespace nav
