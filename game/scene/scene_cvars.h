// The console variables of the scene, the world and the game objects, and the scene's shader
// commands that do nothing. Every such variable lives here, in one place, except those a lower
// layer or another subsystem owns and reads itself:
//   fs_modpath, zq_mod          baselib/moddevice.h (read-only)
//   zq_smooth_Camfloor_dist     game/scene/scene_grid.cpp (the grid reads it)
//   zq_sun*, zq_shadow,
//   zq_lightfactor              game/scene/scene_lighting.h (the sun and the lights read them)
//   zq_ambientsound             audio/ambient.cpp
//   zq_musiclevel               audio/music.cpp
// Flags: BLCVF_READONLY refuses "set" at the console, BLCVF_SAVE stores the variable in the
// configuration file. Many variables have no reader in this game: they are declared so that the
// console lists them and the configuration file keeps them.
//
// Camera limits (not saved): a change of zq_mincamz or zq_maxcamz goes at once into the scene
// camera of a live scene; the pitches are read only when a scene camera is made.
#pragma once

#include "baselib/cvar.h"

// Camera limits.
extern BLCVar zq_mincamz;      // integer, default 1800
extern BLCVar zq_maxcamz;      // integer, default 3400
extern BLCVar zq_mincampitch;  // float, default 47
extern BLCVar zq_maxcampitch;  // float, default 55

// Shadows, sun and rendering.
extern BLCVar zq_fakeshadow;
extern BLCVar zq_sun;
extern BLCVar zq_shadowupdate;
extern BLCVar r_ds_near;
extern BLCVar r_ds_far;
extern BLCVar r_ds_zscale;
extern BLCVar r_ds_zoffs;
extern BLCVar r_ds_size;
extern BLCVar zq_shadowdist;
extern BLCVar zq_shadowheight;
extern BLCVar zq_shadow_fading;
extern BLCVar zq_shadow_object;   // its integer form goes into maps and savegames
extern BLCVar zq_shadow_terrain;  // likewise
extern BLCVar r_ds_centerx;
extern BLCVar r_ds_centery;
extern BLCVar r_ds_fovscale;
extern BLCVar r_ds_nearoffset;
extern BLCVar zq_sunrise_duration;
extern BLCVar zq_sunset_duration;
extern BLCVar zq_use_zbr;
extern BLCVar r_ds_alpha_treshold;
extern BLCVar zq_dbgpbuffer;
extern BLCVar zq_depthfill;
extern BLCVar ds_shiftx;
extern BLCVar ds_shifty;
extern BLCVar zq_bluelightintensity;

// Game objects and actors.
extern BLCVar zq_minfiretemp;
extern BLCVar zq_animspeed;
extern BLCVar zq_animtranstime;
extern BLCVar zq_fastchildupdate;
extern BLCVar zq_footprints;
extern BLCVar zq_footprinttime;
extern BLCVar zq_tutorialhl_r;
extern BLCVar zq_tutorialhl_g;
extern BLCVar zq_tutorialhl_b;
extern BLCVar zq_tutorialhl_a;
extern BLCVar zq_rf_useforcivil;
extern BLCVar cheat_alwaysclassified;

// Scene display, files and prototypes.
extern BLCVar zq_showmousepos;
extern BLCVar zq_showobjnames;
extern BLCVar zq_autosave_filepath;  // wide text
extern BLCVar zq_showcampos;
extern BLCVar zq_showpaths;
extern BLCVar zq_defaultbasepos_x;
extern BLCVar zq_defaultbasepos_y;
extern BLCVar zq_showoccluder;
extern BLCVar zq_doocclusion;
extern BLCVar zq_loadbinary;

// The version service: a primary and a fallback endpoint (host and path), empty by default. The
// game names no online server of its own; the version check stays off until one is configured.
extern BLCVar zq_versionservice;
extern BLCVar zq_versionservice_fallback;

// Whether a version service is configured (either endpoint not empty).
bool IsVersionServiceConfigured();
