#include "game/session/session_cvars.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "baselib/cvar.h"
#include "game/session/game.h"
#include "game/session/session_host.h"

BLCVar zq_gamespeed("zq_gamespeed", 1.0f, 0u, &OnGameSpeedVarChanged);

bool ParseGameSpeed(const BLString& text, float& speed) {
  const char* begin = text.GetText();
  char* end = nullptr;
  errno = 0;
  const float value = std::strtof(begin, &end);
  if (end == begin || errno == ERANGE) return false;
  while (*end == ' ' || *end == '\t') ++end;
  if (*end != '\0' || !std::isfinite(value) || !(value > 0.0f)) return false;
  speed = value;
  return true;
}

bool OnGameSpeedVarChanged(BLCVar* var, int phase, const BLString& text) {
  float speed = 1.0f;
  if (phase == 1) return ParseGameSpeed(text, speed);
  speed = var != nullptr ? var->GetFloat() : speed;
  GetSessionHost().SetTimeScale(speed);
  if (Game* game = Game::Get()) game->OnGameSpeedChanged(speed);
  return true;
}

float SessionCVarFloat(const char* name, float fallback) {
  const BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* var = manager != nullptr ? manager->Find(name) : nullptr;
  return var != nullptr ? var->GetFloat() : fallback;
}

int SessionCVarInt(const char* name, int fallback) {
  const BLCVarManager* manager = BLCVarManager::GetInstance();
  const BLCVar* var = manager != nullptr ? manager->Find(name) : nullptr;
  return var != nullptr ? var->GetInt() : fallback;
}
