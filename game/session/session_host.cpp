#include "game/session/session_host.h"

#include <cmath>

#include "game/session/unit_catalogue.h"

namespace {
SessionHost gDefaultHost;
SessionHost* gHost = &gDefaultHost;
}  // namespace

void SetSessionHost(SessionHost* host) { gHost = host != nullptr ? host : &gDefaultHost; }
SessionHost& GetSessionHost() { return *gHost; }

float SessionHost::GetTurnDuration() const {
  const UnitCatalogueFreeplay* freeplay = GetUnitCatalogueFreeplay();
  const float seconds = freeplay != nullptr ? freeplay->GetDutyTime() : kDefaultTurnSeconds;
  // A turn of no time (a broken parameter file) would pass the turn on every tick.
  return std::isfinite(seconds) && seconds > 0.0f ? seconds : kDefaultTurnSeconds;
}
