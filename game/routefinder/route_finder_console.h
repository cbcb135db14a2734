// The route finder's console variables (the tuning of the free-terrain and street searches and
// the debug drawing) and its console commands: maintenance passes ("rfOptBox", "rfOptAvoid",
// "zq_rf_rabso"), the street graphs ("update_streets", "rfCheckStreets") and the timing of the
// collision queries ("test_getspeed", "test_hascollision", "test_findcollisions",
// "test_intersects"). The variables read by the path-following actions live with the actions;
// `zq_rf_showstreetpos` lives with the street graph's debug drawing.
#pragma once

#include "baselib/cvar.h"

extern BLCVar zq_rf_debug;            // bool false: debug drawing (the editor sets 2 or 0 as an integer)
extern BLCVar zq_rf_personusecurve;   // bool true: persons plan curved moves
extern BLCVar zq_rf_bop;              // float 80: curve control-arm length of objects that are not vehicles
extern BLCVar zq_rf_bov;              // float 250: the same for vehicles other than vehicle type 10
extern BLCVar zq_rf_bos;              // float 1000: the same for vehicles of vehicle type 10
extern BLCVar zq_rf_mad;              // float 3 degrees in radians: below it a straight move, not a curve
extern BLCVar zq_rf_adf;              // float 1.01: factor on the 2D radius for corner offset and clearance
extern BLCVar zq_rf_htp;              // float 200: cost of turning on the spot
extern BLCVar zq_rf_tef;              // float 1.5: weight of the target distance estimate
extern BLCVar zq_rf_tdtf;             // float 0.6: heading-difference limit (fraction of pi) of single curves
extern BLCVar zq_rf_backfactor;       // float 2: cost factor of distance driven backwards
extern BLCVar zq_rf_changepenalty;    // float 1000: cost of a change of driving direction
extern BLCVar zq_rf_mscl;             // int 3500: search limit on cycles
extern BLCVar zq_rf_mqsl;             // int 5000: search limit on the open list's length
extern BLCVar zq_rf_mtsl;             // int 5000: search limit on search nodes
extern BLCVar zq_rf_streetmode;       // int 0: corner mode 0 to 3 of street routes

// The number of samples the vehicle timing commands run, and the shapes "test_intersects" draws.
inline constexpr int kRouteTimingSamples = 100000;
inline constexpr int kRouteIntersectSamples = 1000;
// The prototype the vehicle timing commands make their test vehicle from.
inline constexpr char16_t kRouteTimingPrototype[] = u"mod:Prototypes/Vehicles/Ambulance/rtw.zqp";

// Registers the route finder's console commands (once; the first route finder does it).
void RegisterRouteFinderCommands();
