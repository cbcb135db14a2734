// SessionClock: the game session's tick clock (tick count, game time as the sum of tick lengths,
// the tick length, the real time of the previous tick and between the last two, and a
// speed-scaled time), with its savegame record. MPPerformanceMonitor: how many ticks ran and how
// many a client skipped while it waited for the host, with a load figure.
#pragma once

#include <cstdint>

class BLArchive;

struct SessionClock {
  uint32_t tickCount = 0;
  float gameTime = 0.0f;
  float tickLength = 0.0f;
  double previousTickTime = 0.0;
  float realTimeBetweenTicks = 0.0f;
  double scaledTime = 0.0;

  // Counts and times 0, the previous tick at `now`.
  void Reset(double now);
  // The record: u32 tick count, f32 game time, f32 tick length, f32 real time between ticks.
  void WriteTo(BLArchive& archive) const;
  // False (the clock unchanged) when the record cannot be read or holds a time that is not
  // finite or below 0.
  bool ReadFrom(BLArchive& archive);
};

class MPPerformanceMonitor {
 public:
  // A tick ran: the skip count starts again and the load moves 1 % of the way towards 100.
  void CountRunTick();
  // A client skipped a tick: while fewer than 10 ticks in a row were skipped the load moves 1 %
  // of the way towards 0.
  void CountSkippedTick();
  int GetRunTicks() const { return mRunTicks; }
  int GetSkippedTicks() const { return mSkippedTicks; }
  int GetSkipsInRow() const { return mSkipsInRow; }
  float GetLoad() const { return mLoad; }

 private:
  int mRunTicks = 0;
  int mSkippedTicks = 0;
  int mSkipsInRow = 0;
  float mLoad = 100.0f;
};
