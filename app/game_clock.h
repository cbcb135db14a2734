// The game clock and the application's time accessors. The clock passes the application timer
// through, or runs as a fixed-step clock that advances by exactly 1/rate seconds per frame.
#pragma once

#include <cstdint>

#include "app/singleton.h"
#include "baselib/list.h"

// A registration with the game clock; the clock owns it.
struct GameClockHandle {};

class GameClock : public AppSingleton<GameClock> {
 public:
  // Starts the application's engine timer afresh.
  GameClock();
  virtual ~GameClock();
  GameClock(const GameClock&) = delete;
  GameClock& operator=(const GameClock&) = delete;

  // The fixed time while fixed stepping is on, else the application time.
  double GetTime() const;
  // Once per frame: fixed stepping advances the fixed time by 1/rate. Always true.
  bool Update();
  // rate > 0: fixed stepping on (starting at the application time when it was off, continuing
  // otherwise); rate <= 0: off. The rate is kept in both cases.
  void SetFixedStep(double rate);
  bool IsFixedStep() const { return mFixedStep; }
  double GetRate() const { return mRate; }

  GameClockHandle* Register();
  // Frees the handle; a handle that is not registered is ignored.
  void Unregister(GameClockHandle* handle);
  int GetRegistrationCount() const { return mRegistrations.GetCount(); }

 private:
  BLList<GameClockHandle*> mRegistrations;
  bool mFixedStep = false;
  double mFixedTime = 0.0;
  double mRate = 0.0;
};

// The application timer's time in seconds (0 without an application).
double GetAppTime();
// trunc(GetAppTime() × 1000).
std::int32_t GetAppTimeMs();
// The smoothed frame time in seconds.
float GetFrameTime();
// trunc(GetFrameTime() × 1000).
std::int32_t GetFrameTimeMs();
