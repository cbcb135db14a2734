// The console variables of the actions (path following, shooting, tree felling and two cheats)
// and the fixed names of the rocket launcher. Variables with BLCVF_SAVE are kept in the
// configuration file. Several have no reader in this game; they are declared so that the
// console lists them and the configuration file keeps them:
//   zq_rf_pof, zq_rf_pos, zq_rf_vof, zq_rf_vos, zq_smoothdistance, zq_chop_two, zq_chop_t0,
//   zq_chop_h0, zq_chop_t1, zq_chop_h1.
// The readers read a variable's value each time they use it.
#pragma once

#include "baselib/cvar.h"

// Path following (the readers come with the movement actions).
extern BLCVar zq_rf_acf;             // float 0.05: a vehicle's acceleration factor per tick
extern BLCVar zq_rf_hrrt;            // float 0.7: seconds a blocked mover waits
extern BLCVar zq_rf_hrrtuc;          // float 2.0: the same for a squad vehicle's first plan
extern BLCVar zq_rf_hrrdf;           // float 3.0: close-enough factor (x the owner's radius)
extern BLCVar zq_rf_hsrrdf;          // float 10.0: the same to a group street target
extern BLCVar zq_rf_hsiadf;          // float 5.0: collision look-ahead stops this near the goal
extern BLCVar zq_rf_msd;             // float 0.0: margin of movement collision queries
extern BLCVar zq_rf_minstreetdist;   // float 2500.0: shortest straight distance over streets
extern BLCVar zq_rf_groupstreettargetdist;  // float 500.0
extern BLCVar zq_rf_pof;             // float 80.0, not read
extern BLCVar zq_rf_pos;             // float 90.0, not read
extern BLCVar zq_rf_vof;             // float 350.0, not read
extern BLCVar zq_rf_vos;             // float 250.0, not read
extern BLCVar zq_rf_smoothsteps;     // int 5: smoothing joins per tick
extern BLCVar zq_rf_stepsinadvance;  // int 5: look-ahead steps of path following
extern BLCVar cheat_rizavo;          // bool: the flash explosion also affects vehicles (a cheat)
extern BLCVar zq_rf_hsd;             // float 5.0: helicopter flight
extern BLCVar zq_rf_hof;             // float 500.0: helicopter flight
extern BLCVar zq_rf_hos;             // float 400.0: helicopter flight
extern BLCVar zq_smoothmovement;     // bool true, saved
extern BLCVar zq_smoothdistance;     // float 150.0, saved, not read
extern BLCVar zq_rf_stepsinadvance_move;  // int 3: look-ahead steps of the move action
// Shooting.
extern BLCVar cheat_sharpshooterphysic;  // bool (a cheat)
extern BLCVar zq_sharpshooter_idletime;  // float 2.0, saved
extern BLCVar zq_shooter_range;          // float 750.0, saved
extern BLCVar zq_shooter_power;          // float 200.0, saved
extern BLCVar zq_shooter_spread;         // float 9.0, saved
extern BLCVar zq_shooter_idletime;       // float 1.0, saved
// Tree felling.
extern BLCVar zq_chop_two;   // bool true, not read
extern BLCVar zq_chop_time;  // float 3.5: the felling's duration
extern BLCVar zq_chop_t0;    // float 1.3, not read
extern BLCVar zq_chop_h0;    // float 0.96, not read
extern BLCVar zq_chop_t1;    // float 1.0, not read
extern BLCVar zq_chop_h1;    // float 0.99, not read

// The rocket launcher's animations and sound.
namespace RocketLauncherNames {
inline constexpr const char* kPersonArming = "rocketlauncher_arming";
inline constexpr const char* kPersonFire = "rocketlauncher_fire";
inline constexpr const char* kPersonIdle = "rocketlauncher_idle";  // not read
inline constexpr const char* kLauncherArming = "arming";
inline constexpr const char* kLauncherFire = "fire";
inline constexpr const char* kLauncherIdle = "idle";  // not read
inline constexpr const char16_t* kSound = u"mod:Audio/FX/misc/rocketlauncher.wav";
}  // namespace RocketLauncherNames
