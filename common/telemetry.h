#pragma once
// The columns of navsim's per-cycle telemetry table (CSV, one row per cycle,
// a header row first), which navmap reads back to draw a whole track.

#include <array>

namespace nav {

inline constexpr std::array<const char*, 27> kTelemetryColumns = {
    "run",          "t_s",           "leg",     "north_m", "east_m",    "altitude_m", "latitude_deg",
    "longitude_deg", "vx_kmh",       "vy_kmh",  "vz_kmh",  "speed_kmh", "heading_deg", "mass_kg",
    "oxidiser_kg",  "fuel_kg",       "motzag",  "motzad",  "motzdg",    "motzdd",     "motxag",
    "motxad",       "motxrg",        "motxrd",  "rho_kgm3", "gz_ms2",   "glat_ms2"};

}  // namespace nav
