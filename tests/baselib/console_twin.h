// Two files that register console variables and commands from their static initialisers; the
// test links them in both orders.
#pragma once

#include <string>
#include <vector>

#include "baselib/cvar.h"

// Names of the files in the order their static initialisers ran, with what each saw.
struct TwinRecord {
  std::string file;
  int debugLevel;         // s_debuglevel as read during static initialisation
  bool sharedRegistered;  // whether "twin_shared" was registered with this file's variable
};
std::vector<TwinRecord>& TwinOrder();

extern BLCVar twin_shared_a;
extern BLCVar twin_shared_b;
