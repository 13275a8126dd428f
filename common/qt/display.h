#pragma once
// The start of a window program where there may be no display.

#include <QApplication>
#include <memory>

namespace nav {

// The application object of a window program. Where there is no display to
// open a window on (no DISPLAY or WAYLAND_DISPLAY and no QT_QPA_PLATFORM, or
// a display that cannot be reached) the toolkit would abort; instead one
// line on standard error says so and that --batch runs without one: null is
// returned, or the program ends at once with status 2 when the toolkit found
// out for itself. `argc` must outlive the object.
// The application speaks French, as the windows do: the toolkit's own words
// (the file dialogs' "Regarder dans", "Enregistrer") come from Qt's French
// translations when they are installed (Debian's qt6-translations-l10n).
std::unique_ptr<QApplication> openDisplay(const char* program, int& argc, char** argv);

// Loads Qt's French translations into `app`; false when they are not
// installed (the toolkit's words then stay English).
bool installToolkitFrench(QCoreApplication& app);

}  // namespace nav
