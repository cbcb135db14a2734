// The console variables of the game screens (menus, HUD windows and the multiplayer screens).
#pragma once

#include "baselib/cvar.h"

// Gives every includer access to the shared settings by name. The objects themselves, with their
// default values and the BLCVF_SAVE flag of those kept in the configuration file, are defined in
// gui/hud/interface.cpp, so a variable declared here needs its definition there before code using
// it will link.
extern BLCVar zq_createserver_numplayers;
extern BLCVar zq_createserver_servername;
extern BLCVar zq_createserver_visibility;
extern BLCVar zq_createserver_gamemode;
extern BLCVar tpelan_multiplay_map;
extern BLCVar zq_poll_selinfo;
extern BLCVar zq_highlightnewvehicles;
extern BLCVar zq_chatcolor0;
extern BLCVar zq_chatcolor1;
extern BLCVar zq_chatcolor2;
extern BLCVar zq_chatcolor3;
extern BLCVar tvkalen_mode_active;
extern BLCVar zq_make_screenshot;
extern BLCVar zq_matchmakingmode;
extern BLCVar zq_directip;
extern BLCVar zq_vehicletext_fd;
extern BLCVar zq_vehicletext_amb;
extern BLCVar zq_vehicletext_pol;
extern BLCVar zq_vehicletext_tec;
extern BLCVar ui_showvehicleaddinfo;
extern BLCVar gcamrot;
extern BLCVar tkalen_freeplay_training;
extern BLCVar tpelan_freeplay_training;
extern BLCVar tpelan_freeplay_endless;
extern BLCVar ui_voicequestionasked;
