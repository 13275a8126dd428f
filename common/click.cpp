/*
 * Runs a click handler after resetting the floating-point mode and flags, and turns any standard
 * exception it throws into its message.
 */
#include "common/click.h"

#include <exception>

#include "common/fpfault.h"

namespace nav {

std::optional<std::string> press(const std::function<void()>& handler) {
  fpEnsureDefaultMode();
  fpClear();
  try {
    handler();
  } catch (const ClickError& e) {
    return e.what();
  } catch (const std::exception& e) {
    return e.what();
  }
  return std::nullopt;
}

}  // namespace nav
