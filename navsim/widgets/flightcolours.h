#pragma once
// The colours of the flight's figure (navsim/flightview/qt/flightfigure.h), which
// the flight view shows and --view-snapshot and --plot draw, and of the plan
// editor's plan view. The track takes the speed bands' colours
// (common/speedband.h), as navmap draws it.

#include <QColor>

#include "common/speedband.h"
#include "navsim/core/form.h"

namespace navsim {

struct FlightColours {
  // The quantities against time.
  static inline const QColor altitude{31, 78, 156};
  static inline const QColor horizontal{230, 120, 0};
  static inline const QColor vertical{0, 150, 140};
  static inline const QColor mass{150, 30, 30};
  static inline const QColor oxidiser{40, 120, 200};
  static inline const QColor fuel{200, 150, 0};
  // The eight engine commands, in kEngines order.
  static inline const QColor engines[kEngineCount] = {{31, 78, 156},  {80, 140, 220}, {0, 150, 140}, {90, 200, 170},
                                                      {230, 120, 0},  {240, 180, 60}, {150, 30, 30}, {210, 90, 120}};
  // The marks across the graphs: where a leg ends (dashed), where a run
  // starts (solid), the time cursor.
  static inline const QColor legEnd{160, 160, 160};
  static inline const QColor runStart{0, 0, 0};
  static inline const QColor cursor{200, 0, 0};
  // The plan seen from above.
  static inline const QColor ground{255, 255, 255};
  static inline const QColor leg{150, 150, 150};
  static inline const QColor currentLeg{230, 120, 0};
  static inline const QColor waypoint{0, 0, 0};
  static inline const QColor capture{120, 120, 120};
  static inline const QColor reference{0, 110, 220};
  static inline const QColor vehicle{200, 0, 0};
  static inline const QColor scale{0, 0, 0};
  static inline const QColor base{0, 130, 60};  // the base point, the plan's origin
  // A second flight laid over the view to compare (dashed).
  static inline const QColor overlay{160, 0, 200};
};

// The colour of a speed band (kSpeedBands' index), and of a total speed in km/h.
inline QColor speedBandQColor(int band) { return QColor::fromRgb(nav::toArgb(nav::kSpeedBands[band].colour)); }
inline QColor speedQColor(double kmh) { return QColor::fromRgb(nav::toArgb(nav::speedBandColour(kmh))); }

}  // namespace navsim
