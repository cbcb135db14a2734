// ENamedTimers: a mission's timers addressed by name (ignoring case), which call the mission's
// timer hook when they expire. Timers added from the hook during an update wait in a pending map
// until the update ends (a name already waiting keeps the first); timers removed then are only
// marked. Where a name could be in both maps, each operation searches them in its own order
// (noted with it). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "baselib/blstring.h"
#include "baselib/stringless.h"

class BLArchive;
class EMission;

class ENamedTimer {
 public:
  ENamedTimer() = default;
  // A stopped timer; its milliseconds are the seconds × 1000 truncated toward zero (a value that
  // is not finite, or negative, gives 0).
  ENamedTimer(const char* timerName, int32_t timerMode, float seconds);
  virtual ~ENamedTimer() = default;

  void Start() {
    running = true;
    elapsedMs = 0;
  }
  void Stop() { running = false; }
  void Pause() { paused = true; }
  void Resume() { paused = false; }
  // Duration += seconds (at least 0), milliseconds again truncated; answers the new seconds.
  float AddTime(float seconds);
  float GetElapsedSeconds() const { return static_cast<float>(elapsedMs) / 1000.0f; }
  // One step while running and not paused: mode 1 fires once and stops, mode 0 fires once per
  // whole period the step covered (a duration of 0 once per step), other modes never fire.
  void Advance(int32_t stepMs, EMission& mission);

  // The record: name, duration ms (tag-12 long), seconds, mode, running, elapsed ms (long),
  // paused. A read refuses negative times and keeps the timer as it was on failure.
  virtual bool SerializeTo(BLArchive& archive) const;
  virtual bool SerializeFrom(BLArchive& archive);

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
  // Starts the timer from 0 (pending, then first map).
  void Restart(const char* name);
  // Pending, then first map.
  void Stop(const char* name);
  bool IsRunning(const char* name) const;
  // Whether the timer of the name is paused (false without one).
  bool IsPaused(const char* name) const;
  // The names of the timers that run and are not paused (first map, then pending, each once).
  void GetRunningNames(std::vector<BLString>& names) const;
  // Elapsed seconds; -1 without such a timer.
  float GetElapsed(const char* name) const;
  // First map, then pending: false without such a timer.
  bool Pause(const char* name);
  bool Resume(const char* name);
  // First map, then pending: the new seconds, -1 without such a timer.
  float AddTime(const char* name, float seconds);
  // Every timer of both maps stops, or starts again from 0.
  void StopAll();
  void RestartAll();
  void Clear();
  int32_t GetCount() const { return static_cast<int32_t>(mTimers.size() + mPending.size()); }

  // One step of `elapsedMs` for every running, unpaused timer; expiries call the mission's
  // OnTimer hook (name, duration in seconds).
  void Update(EMission& mission, int32_t elapsedMs);

  // The stored form: uint32 count, then per timer (first map, then the pending one, each in name
  // order) the name and its record. A read enters each name once (the first stays).
  bool SerializeTo(BLArchive& archive) const;
  bool SerializeFrom(BLArchive& archive);
  // Enters every timer of `other`'s first map whose name this one lacks (as a read into this
  // one would); `other` is left empty.
  void TakeFrom(ENamedTimers& other);

 private:
  using Map = std::map<BLString, ENamedTimer, BLStringLess>;
  ENamedTimer* Find(const char* name, bool pendingFirst);
  const ENamedTimer* FindConst(const char* name) const;

  Map mTimers;
  Map mPending;
  bool mUpdating = false;
};
