// The start run's flight dynamics: one explicit step of dt over the six
// degrees of freedom, then ground and water contact.

#include "navsim/core/dynamics.h"

#include <cmath>

#include "navsim/core/keptmath.h"
#include "navsim/core/stages.h"

namespace navsim {

// Every drag term is integrated explicitly over one cycle. When the drag is
// large against the mass and the speed it acts on, one cycle's change would be
// larger than the speed itself and reverse it (a vehicle entering the water at
// 99 m/s would leave it upwards at over 800 m/s). Such a drag is lowered to
// what stops the speed exactly within the cycle. The test multiplies instead
// of dividing so that it raises no floating-point fault of its own; below the
// threshold the drag is returned untouched, bit for bit.
double dragWithin(double drag, double v, double mas, double dt) {
  if (std::fabs(drag) * dt > std::fabs(v) * mas) return v * mas / dt;
  return drag;
}

// Speeds under thrust, weight and drag. Shared with the older runs, whose
// weight term is the same here.
void integrateSpeeds(TForm1& f, Run& r, double vargas) {
  const double dt = r.dt;
  nav::Real dragx = dragWithin(std::fabs(f.vx) * (r.rho * f.vx) * 1.3 * r.sx / 2, f.vx, f.mas, dt);
  f.vx = f.vx + ((f.motxag + f.motxad - f.motxrg - f.motxrd) - dragx) * dt / f.mas;
  nav::Real dragy = dragWithin(std::fabs(f.vy) * (r.rho * f.vy) * 2.0 * r.sy / 2, f.vy, f.mas, dt);
  f.vy = f.vy + (0 - dragy) * dt / f.mas;
  // The vertical drag has no halving, unlike the other two.
  nav::Real dragz = dragWithin(std::fabs(f.vz) * (r.rho * f.vz) * 1.5 * r.sz, f.vz, f.mas, dt);
  f.vz = f.vz + (((f.motzag + f.motzad + f.motzdg + f.motzdd) -
                  std::cos(f.rx) * std::cos(f.ry) * ((1 - vargas) * (9.81 * f.mas))) -
                 dragz) *
                    dt / f.mas;
}

namespace {

// Vertical speed in contact with the water, from the previous cycle's speed:
// weight, buoyancy and water drag, no thrust.
double waterSpeed(const TForm1& f, const Run& r, double buoyancy) {
  const nav::Real drag = dragWithin(std::fabs(r.vzanc) * 1000 * r.vzanc / 2 * 5 * 2 * 2, r.vzanc, f.mas, r.dt);
  return r.vzanc + ((-f.mas * 9.81 - buoyancy) - drag) / f.mas * r.dt;
}

}  // namespace

void weightLightening(TForm1& f, Run& r) {
  r.vargas = (f.vx * f.vx + f.vy * f.vy) / ((6500000 + f.z) * 9.81);
}

// The engines' terms carry their lever arms (1 in roll, 2 in pitch); the
// inertias are 0.7 x mas x 0.7 in roll and mas x 1.5 x 1.5 in pitch.
void rollPitchRates(TForm1& f, Run& r, double weight, double pitchLever) {
  const double dt = r.dt;
  f.vrx = f.vrx + ((f.motzad - f.motzag + f.motzdd - f.motzdg) * 1.0 -
                   std::sin(f.rx) * (weight * (9.81 * f.mas)) * 1.0) *
                      dt / (0.7 * f.mas * 0.7);
  f.vry = f.vry + ((f.motzag * 2.0 + f.motzad * 2.0 - f.motzdg * 2.0 - f.motzdd * 2.0) -
                   std::sin(f.ry) * (weight * (9.81 * f.mas)) * pitchLever) *
                      dt / (f.mas * 1.5 * 1.5);
}

void plainGroundContact(TForm1& f) {
  if (f.z <= 0) {
    f.z = 0;
    f.vz = 0;
    f.vx = 0;
    f.vy = 0;
    f.vrz = 0;
  }
}

void dynamics(TForm1& f, Run& r) {
  const double dt = r.dt;
  weightLightening(f, r);
  integrateSpeeds(f, r, r.vargas);
  rollPitchRates(f, r, 1 - r.vargas, 2.0);
  yawRate(f, r);
  feltAccelerations(f, r);
  // Turn of the local speeds with the heading change, then positions and
  // angles.
  turnSpeeds(f, r, +1);
  f.x = f.x + f.vx * dt;
  f.y = f.y + f.vy * dt;
  moveAngles(f, r);
  moveOverGround(f, r);
  // Position limit: set to zero, not wrapped.
  if (f.xabs > 36000000) f.xabs = 0;
  if (f.yabs > 36000000) f.yabs = 0;
  if (f.xabs < -36000000) f.xabs = 0;
  if (f.yabs < -36000000) f.yabs = 0;
  // Heading correction from the side speed.
  headingCorrection(f, r);
  // Contact, with the altitude of the previous cycle.
  if (f.z < 0) {
    if (std::sqrt(f.xabs * f.xabs + f.yabs * f.yabs) < 10000) {  // landing area
      f.vz = 0;
      f.z = 0;
    } else if (f.z > -2) {  // afloat: buoyancy grows 98100 N per metre
      f.vz = waterSpeed(f, r, f.z * 5 * 2 * 1000 * 9.81);
    } else {  // immersed: the log and the position file are closed
      nav::fpCheck();
      f.trajectoire.close();
      f.carte.close();
      f.vz = waterSpeed(f, r, -196200);
    }
    f.vx = 0;
    f.vy = 0;
    f.vrz = 0;
  }
  // Altitude, and the speeds the next cycle's felt accelerations start from.
  f.z = f.z + f.vz * dt;
  r.vzanc = f.vz;
  r.vxanc = f.vx;
  r.vyanc = f.vy;
}

void yawRate(TForm1& f, Run& r) {
  f.vrz = f.vrz + (0.5 * f.motxag - 0.5 * f.motxad - 0.5 * f.motxrg + 0.5 * f.motxrd) * r.dt / (f.mas * 1.0 * 1.0);
}

// The felt vertical and horizontal accelerations (the heading itself, not its
// rate, in glat).
void feltAccelerations(TForm1& f, Run& r) {
  const double dt = r.dt;
  r.gz = (1 - r.vargas) * 9.81 * 1.0 + (f.vz - r.vzanc) / dt;
  const nav::Real ax = (f.vx - r.vxanc) / dt;
  const nav::Real ay = (f.vy - r.vyanc) / dt;
  r.glat = std::sqrt(ax * ax + ay * ay) + f.rz * f.rz * 2.5 * 1.0;
}

// sense +1: the start and old runs; -1: the manual copy, which turns the
// other way.
void turnSpeeds(TForm1& f, Run& r, int sense) {
  const nav::Real a = f.vrz * r.dt;
  if (sense > 0) {
    r.vnx = std::cos(a) * f.vx - std::sin(a) * f.vy;
    r.vny = std::sin(a) * f.vx + std::cos(a) * f.vy;
  } else {
    r.vnx = std::cos(a) * f.vx + std::sin(a) * f.vy;
    r.vny = -std::sin(a) * f.vx + std::cos(a) * f.vy;
  }
  f.vx = r.vnx;
  f.vy = r.vny;
}

void moveAngles(TForm1& f, Run& r) {
  f.rx = f.rx + f.vrx * r.dt;
  f.ry = f.ry + f.vry * r.dt;
  f.rz = f.rz + f.vrz * r.dt;
}

// The heading's sine and cosine are kept from the cycle before: on the
// ground, where the heading no longer changes, they are not computed again.
void moveOverGround(TForm1& f, Run& r) {
  const double dt = r.dt;
  static thread_local KeptSinCos sinCos;
  double s, c;
  sinCos(f.rz, s, c);
  f.xabs = (f.xabs + c * f.vx * dt) - s * f.vy * dt;
  f.yabs = (f.yabs + s * f.vx * dt) + c * f.vy * dt;
}

void headingCorrection(TForm1& f, Run& r) {
  if (f.vy > 0) r.corvit = -0.09890199094351852;
  if (f.vy < 0) r.corvit = 0.09890199094351852;
}

}  // namespace navsim
