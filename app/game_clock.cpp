/*
 * Serves game time from the application timer or from a private counter that Update moves one step
 * per call; SetFixedStep picks the source. The free functions read gApp directly, so fixed
 * stepping does not change them.
 */
#include "app/game_clock.h"

#include <cmath>

#include "app/engine_app.h"

GameClock::GameClock() {
  if (gApp) gApp->GetTimer().Init();
}

GameClock::~GameClock() {
  for (auto* node = mRegistrations.GetHead(); node != nullptr; node = node->GetNext())
    delete node->mValue;
  mRegistrations.RemoveAll();
}

double GameClock::GetTime() const { return mFixedStep ? mFixedTime : GetAppTime(); }

bool GameClock::Update() {
  // The division is never by zero, since SetFixedStep turns the flag on only for a positive rate.
  if (mFixedStep) mFixedTime += 1.0 / mRate;
  return true;
}

void GameClock::SetFixedStep(double rate) {
  if (rate > 0.0) {
    if (!mFixedStep) mFixedTime = GetAppTime();
    mFixedStep = true;
  } else {
    mFixedStep = false;
  }
  mRate = rate;
}

GameClockHandle* GameClock::Register() {
  auto* handle = new GameClockHandle;
  mRegistrations.AddTail(handle);
  return handle;
}

void GameClock::Unregister(GameClockHandle* handle) {
  // A second call with the same handle finds no node, so nothing is deleted twice.
  auto* node = mRegistrations.Find(handle);
  if (!node) return;
  mRegistrations.RemoveNode(node);
  delete handle;
}

double GetAppTime() { return gApp ? gApp->GetCoreTime() : 0.0; }

std::int32_t GetAppTimeMs() { return static_cast<std::int32_t>(std::trunc(GetAppTime() * 1000.0)); }

float GetFrameTime() { return gApp ? gApp->GetTiming().GetSmoothedFrameTime() : 0.0f; }

std::int32_t GetFrameTimeMs() {
  return static_cast<std::int32_t>(std::trunc(GetFrameTime() * 1000.0f));
}
