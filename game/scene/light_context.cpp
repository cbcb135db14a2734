// The lights' view of the scene and the application.
#include "game/scene/light_context.h"

#include <algorithm>

#include "baselib/cvar.h"

namespace {

// Answers the lights' questions about tick length, daytime and detail from the installed context
// and the console variables. The pointer is only borrowed: nothing here deletes it, and it is null
// until SetLightContext runs.
LightContext* gContext = nullptr;

int32_t ClockValue(int32_t h, int32_t m, int32_t s) { return (h * 60 + m) * 60 + s; }

}  // namespace

LightContext* GetLightContext() { return gContext; }
void SetLightContext(LightContext* context) { gContext = context; }

float LightContext::GetTickLength() const {
  // A missing or non-positive rate gives 0.1 s, so the division never meets zero; a rate of 20
  // gives 0.05.
  if (gameSession && sessionTickLength > 0.0f) return sessionTickLength;
  const BLCVarManager* manager = BLCVarManager::Peek();
  const BLCVar* ticks = manager != nullptr ? manager->Find("zq_tickspersecond") : nullptr;
  const float rate = ticks != nullptr ? ticks->GetFloat() : 0.0f;
  return rate > 0.0f ? 1.0f / rate : 0.1f;
}

bool LightContext::IsDay(const int32_t off[3], const int32_t on[3]) const {
  const int32_t now = ClockValue(hour, minute, second);
  // Compared as seconds of one day: 6:30:00 is 23400, so with that `off` 6:30:00 itself is not yet
  // day.
  return now > ClockValue(off[0], off[1], off[2]) && now < ClockValue(on[0], on[1], on[2]);
}

bool LightContext::Unlist(const ELight* light) {
  auto it = std::find(listedLights.begin(), listedLights.end(), light);
  if (it == listedLights.end()) return false;
  listedLights.erase(it);
  return true;
}

int GetLightingDetail() {
  BLCVarManager* manager = BLCVarManager::Peek();
  BLCVar* detail = manager != nullptr ? manager->Find("start_lightingdetail") : nullptr;
  if (detail == nullptr) return 3;
  const int value = detail->GetInt();
  if (value >= 1 && value <= 5) return value;
  detail->SetInt(3);
  return 3;
}
