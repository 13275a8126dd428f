#pragma once
// Where the user left navsim's further windows (the flight view, the plan
// editor): kept in the user's configuration folder when a window hides or
// closes, and given back when it opens again, in this session or a later
// one, as long as it still lies on a screen.

#include <QString>

class QWidget;

namespace navsim {

// The file of the places (an INI file beside the start conditions').
QString windowPlacesFile();

// Keeps the place of `window` under `name` each time it hides or closes.
void rememberPlace(QWidget& window, const QString& name);

// Puts `window` back where it was kept under `name`; false when nothing is
// kept, or the place kept lies on no screen of this display (the caller
// then places it).
bool restorePlace(QWidget& window, const QString& name);

}  // namespace navsim
