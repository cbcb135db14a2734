// SessionClock: the game session's tick clock (tick count, game time as the sum of tick lengths,
// the tick length, the real time of the previous tick and between the last two, and a
// speed-scaled time), with its savegame record.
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
