// ENamedTimers: a mission's timers addressed by name (ignoring case), which call the mission's
// timer hook when they expire. This is the least of the set that the mission base needs (adding,
// starting, stopping, the per-tick update and the stored record); the mission services complete
// it. Timers added from the hook during an update wait in a pending map until the update ends;
// timers removed then are only marked. Main thread only.
#pragma once

#include <cstdint>
#include <map>

#include "baselib/blstring.h"
#include "baselib/stringless.h"

class BLArchive;
class EMission;

struct ENamedTimer {
  BLString name;
  int32_t durationMs = 0;
  float durationSeconds = 0.0f;
  // 1 one-shot, 0 repeating; other modes never fire.
  int32_t mode = 1;
  bool running = false;
  bool paused = false;
  int32_t elapsedMs = 0;
  // Removed during an update; erased when it ends.
  bool removed = false;
};

class ENamedTimers {
 public:
  // A stopped timer of the duration (milliseconds truncated toward zero). Outside an update it
  // replaces a timer of that name; during one it waits (a name already waiting keeps the first).
  void Add(const char* name, int32_t mode, float seconds);
  void Remove(const char* name);
  // Starts the timer from 0.
  void Restart(const char* name);
  void Stop(const char* name);
  bool IsRunning(const char* name) const;
  // Elapsed seconds; -1 without such a timer.
  float GetElapsed(const char* name) const;
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(mTimers.size() + mPending.size()); }

  // One step of `elapsedMs` for every running, unpaused timer; expiries call the mission's
  // OnTimer hook (name, duration in seconds).
  void Update(EMission& mission, int32_t elapsedMs);

  // The stored form: uint32 count, then per timer (first map, then the pending one, each in name
  // order) the name and its record. A read enters each name once (the first stays).
  bool SerializeTo(BLArchive& archive) const;
  bool SerializeFrom(BLArchive& archive);

 private:
  using Map = std::map<BLString, ENamedTimer, BLStringLess>;
  ENamedTimer* Find(const char* name, bool pendingFirst);
  const ENamedTimer* FindConst(const char* name) const;
  static void Advance(ENamedTimer& timer, int32_t elapsedMs, EMission& mission);

  Map mTimers;
  Map mPending;
  bool mUpdating = false;
};
