#pragma once
// The flight dynamics: the start run's step and contact, and the pieces the
// older runs share with it.

#include "navsim/core/form.h"
#include "navsim/core/run.h"

namespace navsim {

// The start run's dynamics and contact (the older runs have their own).
void dynamics(TForm1& f, Run& r);
// vargas: the fraction of the weight that horizontal speed over a curved
// earth cancels.
void weightLightening(TForm1& f, Run& r);
// Forward, side and vertical speeds under thrust, weight (lightened by
// `vargas`) and drag.
void integrateSpeeds(TForm1& f, Run& r, double vargas);
// Roll and pitch rates under the engines' moments and the weight: `weight`
// is the share of the weight that acts (1 - vargas in the start run, 1 in the
// older ones), `pitchLever` the weight's lever in pitch (2 or 1).
void rollPitchRates(TForm1& f, Run& r, double weight, double pitchLever);
void yawRate(TForm1& f, Run& r);            // from the horizontal engines, no damping
void feltAccelerations(TForm1& f, Run& r);  // gz and glat (start and old runs)
// Turns vx, vy by vrz x dt: sense +1 with the heading change, -1 the other way.
void turnSpeeds(TForm1& f, Run& r, int sense);
void moveAngles(TForm1& f, Run& r);         // rx, ry, rz by their rates
void moveOverGround(TForm1& f, Run& r);     // xabs, yabs from vx, vy at the heading rz
void headingCorrection(TForm1& f, Run& r);  // corvit from the sign of vy
// Lower limit of a drag term so that it never reverses the speed it acts on
// within one cycle.
double dragWithin(double drag, double v, double mas, double dt);
// The older runs' ground: at and below zero the vehicle stands still on it.
void plainGroundContact(TForm1& f);

}  // namespace navsim
