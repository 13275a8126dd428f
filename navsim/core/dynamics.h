#pragma once
// Pieces of the flight dynamics that the runs share.

#include "navsim/core/run.h"

namespace navsim {

// The start run's dynamics and contact (the older runs have their own).
void dynamics(TForm1& f, Run& r);
// Forward, side and vertical speeds under thrust, weight (lightened by
// `vargas`) and drag.
void integrateSpeeds(TForm1& f, Run& r, double vargas);
// Yaw rate and the felt accelerations gz, glat (start and old runs).
void yawAndFeltAccelerations(TForm1& f, Run& r);
// Turns vx, vy by vrz x dt: sense +1 with the heading change, -1 the other way.
void turnSpeeds(TForm1& f, Run& r, int sense);
void moveAngles(TForm1& f, Run& r);       // rx, ry, rz by their rates
void moveOverGround(TForm1& f, Run& r);   // xabs, yabs from vx, vy at the heading rz
void headingCorrection(TForm1& f, Run& r);  // corvit from the sign of vy

}  // namespace navsim
